// Conversions of the UTF-8 texts the system handles: lenient decoding for drawing and path
// conversion to UTF-16 for the wide-character file functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// Code points of a UTF-8 text. Never fails and never skips a byte: continuation bytes are taken
// as they come, overlong forms are accepted, a sequence cut short by the end of the text falls back
// to the next shorter form, and any other byte stands for the code point of the same value.
std::vector<int32_t> decodeUtf8(std::string_view utf8);

// A UTF-8 path as UTF-16; bytes that are not valid UTF-8 are taken in the system ANSI code page.
// Empty when neither works.
std::u16string utf8ToWide(std::string_view utf8);

}  // namespace text
