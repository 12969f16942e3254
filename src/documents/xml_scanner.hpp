// A scan of an XML text held in memory as a sequence of events, each with
// the byte offsets before and after it in the text. Tag names are the
// qualified names as written ("w:p"); end tags must match their start tags.
// Text is reported as written, not trimmed; self-closing tags stay one
// event of their own.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "lib/result.hpp"

namespace kavelo::xml {

enum class EventKind {
    StartTag,
    EndTag,
    EmptyTag,  // <name .../>
    Text,
    Reference,  // &amp; or &#38;
    CData,
    Comment,
    Declaration,  // <?xml ...?>
    ProcessingInstruction,
    DocType,
};

struct Event {
    EventKind kind;
    std::string_view name;  // tags only
    std::string_view text;  // Text and CData: the characters (line ends normalised)
    std::size_t begin = 0;  // byte offset before the event
    std::size_t end = 0;    // byte offset after it
};

// Scans the whole UTF-8 text and calls visit for every event in order. The
// error text names what is malformed and where (line and column).
Status scan(std::string_view text, const std::function<void(const Event&)>& visit);

}  // namespace kavelo::xml
