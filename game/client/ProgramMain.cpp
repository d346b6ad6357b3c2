// The client program: kv_app provides main, kv_game_client WinMain.
