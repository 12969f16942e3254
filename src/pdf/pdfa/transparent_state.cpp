/*
 * Reads the entries of one graphics state in turn, and the first that shows transparency settles
 * the answer.
 */
#include "pdf/pdfa/transparent_state.hpp"

namespace kavelo::pdf {

namespace {

bool below_one(QPDFObjectHandle value) { return value.isNumber() && value.getNumericValue() < 1.0; }

bool blends(QPDFObjectHandle mode) {
    // An empty array stays an array, fails the name test below and so counts as no blending.
    if (mode.isArray() && mode.getArrayNItems() > 0) mode = mode.getArrayItem(0);
    return mode.isName() && mode.getName() != "/Normal" && mode.getName() != "/Compatible";
}

}  // namespace

bool draws_with_transparency(QPDFObjectHandle state) {
    if (!state.isDictionary()) return false;
    if (below_one(state.getKey("/CA")) || below_one(state.getKey("/ca"))) return true;
    if (state.getKey("/SMask").isDictionary()) return true;
    return blends(state.getKey("/BM"));
}

}  // namespace kavelo::pdf
