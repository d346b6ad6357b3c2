#pragma once
// One chat line on its way to the lobby server, made for one send and dropped after it.
inline constexpr int kChatWhisperNameBytes = 512;
inline constexpr int kChatMessageBytes = 1024;

// The chat types of the request.
inline constexpr int kChatTypeRoomList = 3;
inline constexpr int kChatTypeRoom = 4;  // the room lobby, or the team in a game
inline constexpr int kChatTypeGame = 5;
inline constexpr int kChatTypeWhisper = 6;
inline constexpr int kChatTypeChannel = 8;

struct CChatRequest {
    int type = 0;
    int target = 0;  // -1 for a whisper
    char whisperName[kChatWhisperNameBytes] = {};
    char message[kChatMessageBytes] = {};
};
