// Objects of a PDF that are stored more than once with the same content,
// as after joining files that Ghostscript wrote for page ranges of one
// document: each range embeds the same font programs, colour profiles and
// images again. Stored once, the joined file is about as large as one
// Ghostscript run's. C++17, like every source that includes qpdf (see
// src/CMakeLists.txt).
#pragma once

#include <cstddef>
#include <map>

#include <qpdf/QPDF.hh>

namespace kavelo::pdf {

// Makes every reference in the objects reachable from the trailer that
// names an object of the map name its target instead. The walk holds its
// own list of what is left to do, so that no depth of nesting can exhaust
// the stack.
void redirect_references(QPDF& document, const std::map<QPDFObjGen, QPDFObjectHandle>& targets);

// Among the objects reachable from the trailer, finds those with equal
// content and makes every reference to one of them refer to the first
// (the lowest object number), so that the others are no longer written.
// Equal are: streams with the same dictionary (apart from its Length) and
// the same stored bytes (compared by SHA-256 and length); Type1C font
// programs with the same dictionary that draw the same glyphs
// (pdf/pdfa/cff_identity.hpp), each taken for one whose bounding box holds
// its own (programs whose boxes lie in no other box stay); arrays; and
// dictionaries of fonts, font descriptors, encodings, graphics states,
// patterns, shadings, functions and CID system information, when their
// entries are equal, references counting as equal when they name objects
// found equal before. Pages, annotations, outline items and every other
// dictionary whose identity means something are never taken for another.
// Streams whose bytes cannot be read stay as they are. Answers how many
// objects are no longer referenced.
std::size_t store_equal_objects_once(QPDF& document);

}  // namespace kavelo::pdf
