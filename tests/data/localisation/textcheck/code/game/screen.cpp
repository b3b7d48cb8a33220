// A comment with GetLocalText("comment_key") is not a use.
/* Nor is this: GetLocalText("block_key") */
#include <string>
// Sample text for a key scan, mixing plain lookups and key-named strings with look-alikes that
// must not count.
struct Screen {
    std::string keyLoading = "Loading";
    std::string keyTitle{"title_missing"};
    std::string pushText = "";
    std::string other = "not a key";
    const char* kMissingKey = "Не найден ключ";
    void Show() {
        // Here the call is only characters inside a raw string, and below it sits behind escaped
        // quotes.
        auto s = R"(GetLocalText("raw_key"))";
        auto t = "GetLocalText(\"string_key\")";
        Text(source.GetLocalText("level_01_name"));
        Text(source.GetLocalText("code_missing"));
        Text(source.GetLocalText(variable));
        DLocalizeMe::Substitute::RegisterSpecial("PlayerName", [] { return name; });
    }
};
