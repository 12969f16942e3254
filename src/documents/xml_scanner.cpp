// The scan runs over expat without namespace processing, so names arrive as
// written. expat reports a self-closing tag as a start and an end; the raw
// bytes of the start event tell the two apart, and entity and character
// references are recognised by their raw bytes as well.
#include "documents/xml_scanner.hpp"

#include <expat.h>

#include <climits>
#include <string>

namespace kavelo::xml {

namespace {

// One instance lives on the stack of scan() for a single parse and reaches the handlers through
// expat's user data pointer. The text must be the same buffer that goes to XML_Parse, because the
// handlers index it with expat's byte offsets.
struct ScanState {
    XML_Parser parser;
    std::string_view text;
    const std::function<void(const Event&)>* visit;
    bool in_cdata = false;
    bool skip_next_end = false;
};

ScanState& state_of(void* data) { return *static_cast<ScanState*>(data); }

// The raw bytes of the event expat is reporting.
std::pair<std::size_t, std::size_t> current_span(const ScanState& state) {
    // The whole text goes to expat in one XML_Parse call, so its byte index counts from the start
    // of the text and can be used as an offset into it without correction.
    const auto begin = static_cast<std::size_t>(XML_GetCurrentByteIndex(state.parser));
    const auto count = static_cast<std::size_t>(XML_GetCurrentByteCount(state.parser));
    return {begin, begin + count};
}

void emit(ScanState& state, EventKind kind, std::string_view name = {}, std::string_view text = {}) {
    const auto [begin, end] = current_span(state);
    (*state.visit)(Event{kind, name, text, begin, end});
}

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char**) {
    auto& state = state_of(data);
    const auto [begin, end] = current_span(state);
    const std::string_view raw = state.text.substr(begin, end - begin);
    // A self-closing tag's raw bytes end in "/>". An attribute value that ends in a slash does not
    // confuse the test, since its closing quote still stands before the bracket.
    const bool empty = raw.size() >= 2 && raw.substr(raw.size() - 2) == "/>";
    // Assigned on every start event, so an ordinary start tag also clears the flag.
    state.skip_next_end = empty;
    (*state.visit)(Event{empty ? EventKind::EmptyTag : EventKind::StartTag, name, {}, begin, end});
}

void XMLCALL on_end(void* data, const XML_Char* name) {
    auto& state = state_of(data);
    // For a self-closing tag expat reports the end directly after the start, with nothing in
    // between, so a set flag belongs to this very tag and EmptyTag has already been reported for
    // it.
    if (state.skip_next_end) {
        state.skip_next_end = false;
        return;
    }
    emit(state, EventKind::EndTag, name);
}

// Expat may split one stretch of text over several calls, so a visitor can get neighbouring Text
// events that belong together. The characters lie in expat's memory and are valid only during the
// visit.
void XMLCALL on_characters(void* data, const XML_Char* characters, int length) {
    auto& state = state_of(data);
    state.skip_next_end = false;
    const std::string_view decoded(characters, static_cast<std::size_t>(length));
    const auto [begin, end] = current_span(state);
    EventKind kind = EventKind::Text;
    // CDATA is tested first because an ampersand there is literal. Outside it, a raw "&" at the
    // start marks a reference, whose span and text differ in length: "&amp;" covers 5 bytes but
    // yields one character.
    if (state.in_cdata) {
        kind = EventKind::CData;
    } else if (begin < state.text.size() && state.text[begin] == '&') {
        kind = EventKind::Reference;
    }
    (*state.visit)(Event{kind, {}, decoded, begin, end});
}

void XMLCALL on_cdata_start(void* data) {
    auto& state = state_of(data);
    state.in_cdata = true;
}

void XMLCALL on_cdata_end(void* data) { state_of(data).in_cdata = false; }

void XMLCALL on_comment(void* data, const XML_Char*) { emit(state_of(data), EventKind::Comment); }

void XMLCALL on_processing_instruction(void* data, const XML_Char* target, const XML_Char*) {
    emit(state_of(data), EventKind::ProcessingInstruction, target);
}

void XMLCALL on_declaration(void* data, const XML_Char*, const XML_Char*, int) {
    emit(state_of(data), EventKind::Declaration);
}

void XMLCALL on_doctype(void* data, const XML_Char* name, const XML_Char*, const XML_Char*, int) {
    emit(state_of(data), EventKind::DocType, name);
}

}  // namespace

Status scan(std::string_view text, const std::function<void(const Event&)>& visit) {
    // XML_Parse takes the length as an int, so a longer text could not be passed in one call.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return fail("Der Text ist zu lang");
    // The encoding is fixed to UTF-8 whatever the declaration says.
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (parser == nullptr) return fail("Der XML-Leser konnte nicht gestartet werden");
    ScanState state{parser, text, &visit};
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, on_start, on_end);
    XML_SetCharacterDataHandler(parser, on_characters);
    XML_SetCdataSectionHandler(parser, on_cdata_start, on_cdata_end);
    XML_SetCommentHandler(parser, on_comment);
    XML_SetProcessingInstructionHandler(parser, on_processing_instruction);
    XML_SetXmlDeclHandler(parser, on_declaration);
    XML_SetStartDoctypeDeclHandler(parser, on_doctype);
    // XML_TRUE marks this as the final piece, so an element left open at the end is an error.
    // Events before an error have already been visited when scan() fails.
    const auto status = XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE);
    Status result;
    if (status != XML_STATUS_OK) {
        const XML_Error code = XML_GetErrorCode(parser);
        // Expat counts lines from 1 but columns from 0, hence the added 1. The message has to be
        // built before the parser is freed, as the position is read from it.
        result = fail(std::string(XML_ErrorString(code)) + " in Zeile " +
                      std::to_string(XML_GetCurrentLineNumber(parser)) + ", Spalte " +
                      std::to_string(XML_GetCurrentColumnNumber(parser) + 1));
    }
    XML_ParserFree(parser);
    return result;
}

}  // namespace kavelo::xml
