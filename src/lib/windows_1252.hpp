// Windows-1252 (WinAnsi) encoding with "?" for characters it cannot hold.
#pragma once

#include <string>
#include <string_view>

namespace kavelo {

// One byte per character of the UTF-8 text: U+0000-U+007F and U+00A0-U+00FF
// as themselves, the 27 characters that Windows-1252 places in 0x80-0x9F as
// their byte, every other character (U+0080-U+009F included) as "?".
std::string encode_windows_1252(std::string_view utf8_text);

}  // namespace kavelo
