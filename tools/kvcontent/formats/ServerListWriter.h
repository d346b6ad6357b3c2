#pragma once
// The server-list text ("Serverlist.list" in the System folder, and the same text a web server
// publishes): one "ADDSERVER" record per line (a tag, the name, the address and the four numbers
// value, second, third and load), after comment lines that begin with "//" and ";". Lines end with
// CR LF.
#include <string>
#include <vector>

namespace formats {

struct CServerListLine {
    std::string strTag = "KV";
    std::string strName;     // one word: no blank, at most 127 bytes
    std::string strAddress;  // one word: at most 66 bytes
    int nValue = 0;
    int nSecond = 0;
    int nThird = 0;
    int nLoad = 0;
};

// The demo installation's list: three servers on 127.0.0.1 with the loads 100, 1400 and 3451 (the
// last one full, refused by the screen).
[[nodiscard]] std::vector<CServerListLine> DemoServerList();

// The text after the comment lines holding szTitle. False, strText untouched, when a tag, name or
// address is empty or holds white space, a name is longer than 127 bytes, an address longer than
// 66, or the title holds a line break or the word "ADDSERVER" (comment marks hide only their own
// word, so it would start a record).
[[nodiscard]] bool WriteServerList(const char* szTitle, const std::vector<CServerListLine>& lines, std::string& strText);

}  // namespace formats
