/*
 * Walks a page's content once, in drawing order, and collects the soft-masked images that met
 * nothing painted beneath them. soft_masked_images_on_paper has qpdf feed a PaperWalk, whose
 * handleObject gathers operands until their operator arrives and then calls handle. That either
 * updates the graphics and text state or adds a box in page coordinates to painted_, the shared
 * record against which draw_object tests each new soft-masked image. What is drawn after an image
 * does not count against it. The answer from found() is complete only once parsing has ended.
 */
#include "pdf/pdfa/paper_images.hpp"

#include <cmath>
#include <map>
#include <utility>

#include <qpdf/QPDFObjectHandle.hh>


namespace kavelo::pdf {

namespace {

// Boxes that share less than this (a quarter point) only touch.
constexpr double touching = 0.25;

// What q saves and Q restores. The text matrices and the path under construction are kept in
// PaperWalk instead, since PDF does not count them among the saved state.
struct State {
    Matrix ctm;
    double line_width = 1;
    bool full_alpha = true;
    bool normal_blend = true;
    bool no_soft_mask = true;
    bool white_fill = false;
    QPDFObjectHandle font;
    double font_size = 0;
    double char_spacing = 0;
    double word_spacing = 0;
    double scale = 1;
    double leading = 0;
    double rise = 0;
    int render_mode = 0;

    // All three must hold: with any other alpha, blend mode or a mask from the graphics state, the
    // image's own soft mask no longer decides alone how it mixes with the paper.
    bool opaque() const { return full_alpha && normal_blend && no_soft_mask; }
};

Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }

// Anything that is not a number counts as 0, so malformed operands do not stop the walk.
double number(QPDFObjectHandle value) { return value.isNumber() ? value.getNumericValue() : 0; }

// How far a code moves the text, in thousandths of the font size (for a
// Type 3 font in its glyph space, scaled by its matrix). A code without a
// width counts as a whole em, which is wider than nearly every glyph.
double glyph_advance(QPDFObjectHandle font, int code) {
    if (!font.isDictionary()) return 1000;
    double factor = 1;
    if (font.getKey("/Subtype").isNameAndEquals("/Type3")) {
        QPDFObjectHandle matrix = font.getKey("/FontMatrix");
        // Brings Type 3 widths to thousandths: with a matrix that starts with 0.01 the factor is
        // 10, so a width of 50 becomes 500.
        if (matrix.isArray() && matrix.getArrayNItems() == 6) factor = std::fabs(number(matrix.getArrayItem(0))) * 1000;
    }
    QPDFObjectHandle widths = font.getKey("/Widths");
    QPDFObjectHandle first = font.getKey("/FirstChar");
    if (widths.isArray() && first.isInteger()) {
        // Widths start at FirstChar: with FirstChar 32, code 65 is entry 33. Codes before or after
        // the array fall through to 1000.
        const long long index = code - first.getIntValue();
        if (index >= 0 && index < widths.getArrayNItems()) {
            QPDFObjectHandle width = widths.getArrayItem(static_cast<int>(index));
            if (width.isNumber()) return std::fabs(width.getNumericValue()) * factor;
        }
    }
    return 1000;
}

// Interprets the operators that bear on position, paint and opacity; others pass without effect.
// Clipping is not tracked, so something clipped still counts with its full box.
class PaperWalk : public QPDFObjectHandle::ParserCallbacks {
public:
    explicit PaperWalk(QPDFObjectHandle resources) : resources_(std::move(resources)) {}

    void handleObject(QPDFObjectHandle object) override {
        if (object.isInlineImage()) {
            // Inline image data: the image fills the unit square.
            paint(Box::of(state_.ctm, 0, 0, 1, 1));
            operands_.clear();
            return;
        }
        if (!object.isOperator()) {
            operands_.push_back(object);
            return;
        }
        handle(object.getOperatorValue());
        // Operands belong to one operator only; left in place, they would be read as operands of
        // the next one.
        operands_.clear();
    }
    void handleEOF() override {}

    std::vector<PaperImage> found() const {
        std::vector<PaperImage> images;
        // The map is keyed by resource name, so the result is sorted by name, and one image under
        // two names gives two entries.
        for (const auto& [name, drawn] : images_) {
            if (drawn.on_paper) images.push_back({name, drawn.area});
        }
        return images;
    }

private:
    // Counts from the last operand, which is 1: in "10 20 100 50 re" operand(4) is 10 and
    // operand(1) is 50. A missing operand reads as 0.
    double operand(std::size_t from_end) {
        if (operands_.size() < from_end) return 0;
        return number(operands_[operands_.size() - from_end]);
    }
    // Looks up the resource named by the last operand, and gives null when the name, the category
    // or the entry is missing.
    QPDFObjectHandle resource(const char* category) {
        if (operands_.empty() || !operands_.back().isName() || !resources_.isDictionary()) {
            return QPDFObjectHandle::newNull();
        }
        QPDFObjectHandle entries = resources_.getKey(category);
        return entries.isDictionary() ? entries.getKey(operands_.back().getName()) : QPDFObjectHandle::newNull();
    }
    // Points are mapped as they arrive, so a later change of the matrix does not move the path
    // built so far.
    void path_point(double x, double y) { path_.add(state_.ctm.x(x, y), state_.ctm.y(x, y)); }
    void paint(const Box& box) { painted_.push_back(box); }
    void paint_path(bool stroke, bool fill) {
        Box box = path_;
        if (stroke) {
            // The root of the determinant is the matrix's mean scale: for a uniform scale of 3 it
            // is 3, and a line of width 2 grows the box by 6 on each side. Width and scale count
            // as at least 1, so a line of width 0 still takes up room.
            const double scale = std::sqrt(std::fabs(state_.ctm.a * state_.ctm.d - state_.ctm.b * state_.ctm.c));
            box.grow(std::max(state_.line_width, 1.0) * std::max(scale, 1.0));
        }
        // A white fill only is the paper itself.
        if (stroke || !(fill && state_.white_fill)) paint(box);
        path_ = Box();
    }

    void handle(const std::string& op);
    void graphics_state(QPDFObjectHandle state);
    void show(const std::string& text);
    void draw_object();

    QPDFObjectHandle resources_;
    std::vector<QPDFObjectHandle> operands_;
    State state_;
    std::vector<State> saved_;
    Matrix text_matrix_;
    Matrix line_matrix_;
    Box path_;
    // Boxes of everything painted so far, in page coordinates. Nothing is ever taken out, not even
    // by Q.
    std::vector<Box> painted_;
    // Each soft-masked image drawn: whether every drawing of it lay on
    // empty paper, and where they lie.
    struct Drawn {
        bool on_paper = true;
        Box area;
    };
    std::map<std::string, Drawn> images_;
};

void PaperWalk::graphics_state(QPDFObjectHandle state) {
    if (!state.isDictionary()) return;
    // Only keys that are present change the state; the rest keep their earlier values. /ca is the
    // alpha for fills and images, the one that matters here.
    if (state.hasKey("/ca")) state_.full_alpha = number(state.getKey("/ca")) >= 1.0;
    if (state.hasKey("/BM")) {
        QPDFObjectHandle mode = state.getKey("/BM");
        // Of a list of blend modes only the first is looked at, so a list that starts with another
        // mode than these two counts as not normal.
        if (mode.isArray() && mode.getArrayNItems() > 0) mode = mode.getArrayItem(0);
        state_.normal_blend = mode.isNameAndEquals("/Normal") || mode.isNameAndEquals("/Compatible");
    }
    if (state.hasKey("/SMask")) state_.no_soft_mask = state.getKey("/SMask").isNameAndEquals("/None");
    if (state.hasKey("/LW")) state_.line_width = number(state.getKey("/LW"));
    QPDFObjectHandle font = state.getKey("/Font");
    if (font.isArray() && font.getArrayNItems() == 2) {
        state_.font = font.getArrayItem(0);
        state_.font_size = number(font.getArrayItem(1));
    }
}

void PaperWalk::show(const std::string& text) {
    const bool composite = state_.font.isDictionary() && state_.font.getKey("/Subtype").isNameAndEquals("/Type0");
    double advance = 0;
    // Codes of a composite font are taken as two bytes each. Their widths are not looked up: the
    // null font passed below makes each one a whole em.
    const std::size_t step = composite ? 2 : 1;
    for (std::size_t at = 0; at < text.size(); at += step) {
        const int code = static_cast<unsigned char>(text[at]);
        // At size 12 a width of 500 moves 500 / 1000 × 12 = 6 units, plus the character spacing,
        // all then scaled by Tz.
        double move = glyph_advance(composite ? QPDFObjectHandle::newNull() : state_.font, code) / 1000 *
                          state_.font_size +
                      state_.char_spacing;
        if (!composite && code == 32) move += state_.word_spacing;
        advance += move * state_.scale;
    }
    // Modes 3 (invisible) and 7 (clip only) paint nothing, but the text position still moves
    // below.
    if (state_.render_mode != 3 && state_.render_mode != 7) {
        const double size = std::fabs(state_.font_size);
        const Matrix placed = text_matrix_.then(state_.ctm);
        // A negative font size or scale makes the advance negative; min and max keep the box the
        // right way round. At size 12 without rise it reaches from -3 to 12.
        paint(Box::of(placed, std::min(0.0, advance), state_.rise - size * 0.25, std::max(0.0, advance),
                      state_.rise + size));
    }
    // The shift is applied before the text matrix, so it follows the direction of the text, and
    // the next string starts where this one ended.
    text_matrix_ = translation(advance, 0).then(text_matrix_);
}

void PaperWalk::draw_object() {
    QPDFObjectHandle object = resource("/XObject");
    if (!object.isStream()) return;
    QPDFObjectHandle dictionary = object.getDict();
    if (dictionary.getKey("/Subtype").isNameAndEquals("/Image")) {
        const Box area = Box::of(state_.ctm, 0, 0, 1, 1);
        if (dictionary.getKey("/SMask").isStream()) {
            bool on_paper = state_.opaque();
            // The image is tested before its own box is added below. Drawing the same image again
            // over itself therefore meets the first box and fails.
            for (const Box& before : painted_) {
                if (!on_paper) break;
                if (before.overlaps(area, touching)) on_paper = false;
            }
            Drawn& drawn = images_[operands_.back().getName()];
            // One drawing that is not on empty paper rules the name out for good, whatever later
            // drawings do. The area grows in either case.
            drawn.on_paper = drawn.on_paper && on_paper;
            drawn.area.add(area);
        }
        paint(area);
        return;
    }
    // A form: whatever it draws lies inside its bounding box.
    QPDFObjectHandle bbox = dictionary.getKey("/BBox");
    // Without a usable bounding box the form could draw anywhere, so no image of visible size
    // after it can count as lying on paper.
    if (!bbox.isArray() || bbox.getArrayNItems() != 4) {
        paint(Box::everywhere());
        return;
    }
    Matrix form_matrix;
    QPDFObjectHandle matrix = dictionary.getKey("/Matrix");
    if (matrix.isArray() && matrix.getArrayNItems() == 6) {
        form_matrix = {number(matrix.getArrayItem(0)), number(matrix.getArrayItem(1)), number(matrix.getArrayItem(2)),
                       number(matrix.getArrayItem(3)), number(matrix.getArrayItem(4)), number(matrix.getArrayItem(5))};
    }
    // The form's own matrix applies first, then the page's. The form's content is not walked, so
    // soft-masked images inside it are not reported.
    paint(Box::of(form_matrix.then(state_.ctm), number(bbox.getArrayItem(0)), number(bbox.getArrayItem(1)),
                  number(bbox.getArrayItem(2)), number(bbox.getArrayItem(3))));
}

void PaperWalk::handle(const std::string& op) {
    if (op == "q") {
        saved_.push_back(state_);
    } else if (op == "Q") {
        // A Q without its q is ignored and leaves the state as it is.
        if (!saved_.empty()) {
            state_ = saved_.back();
            saved_.pop_back();
        }
    } else if (op == "cm" && operands_.size() >= 6) {
        const Matrix m{operand(6), operand(5), operand(4), operand(3), operand(2), operand(1)};
        // The new matrix applies before the current one: under a scale of 2, "1 0 0 1 10 0 cm"
        // moves the origin to 20.
        state_.ctm = m.then(state_.ctm);
    } else if (op == "w") {
        state_.line_width = operand(1);
    } else if (op == "gs") {
        graphics_state(resource("/ExtGState"));
    } else if (op == "g") {
        state_.white_fill = operand(1) >= 1.0;
    } else if (op == "rg") {
        state_.white_fill = operand(3) >= 1.0 && operand(2) >= 1.0 && operand(1) >= 1.0;
    } else if (op == "k") {
        state_.white_fill = operand(4) <= 0 && operand(3) <= 0 && operand(2) <= 0 && operand(1) <= 0;
    } else if (op == "cs" || op == "sc" || op == "scn") {
        // Colours in other colour spaces are not evaluated and count as not white, so a fill with
        // them is taken as paint.
        state_.white_fill = false;
    } else if (op == "m" || op == "l") {
        path_point(operand(2), operand(1));
    } else if (op == "c") {
        // A Bézier curve stays within the hull of its end and control points, so adding all of
        // them covers it.
        path_point(operand(6), operand(5));
        path_point(operand(4), operand(3));
        path_point(operand(2), operand(1));
    } else if (op == "v" || op == "y") {
        // These two forms leave out a control point that coincides with an end of the curve, which
        // is in the box anyway.
        path_point(operand(4), operand(3));
        path_point(operand(2), operand(1));
    } else if (op == "re") {
        const double x = operand(4), y = operand(3), w = operand(2), h = operand(1);
        path_.add(Box::of(state_.ctm, x, y, x + w, y + h));
    } else if (op == "S" || op == "s") {
        paint_path(true, false);
    } else if (op == "f" || op == "F" || op == "f*") {
        paint_path(false, true);
    } else if (op == "B" || op == "B*" || op == "b" || op == "b*") {
        paint_path(true, true);
    } else if (op == "n") {
        // Ends the path without painting, as after a clipping operator; kept, its points would
        // widen the next path's box.
        path_ = Box();
    } else if (op == "sh") {
        // A shading fills the current clip, which is not tracked, so it counts as covering
        // everything.
        paint(Box::everywhere());
    } else if (op == "Do") {
        draw_object();
    } else if (op == "BT") {
        text_matrix_ = Matrix{};
        line_matrix_ = Matrix{};
    } else if (op == "Tf" && operands_.size() >= 2) {
        QPDFObjectHandle fonts = resources_.isDictionary() ? resources_.getKey("/Font") : QPDFObjectHandle::newNull();
        // The font name comes before the size, so it is not the last operand and resource() cannot
        // look it up.
        QPDFObjectHandle name = operands_[operands_.size() - 2];
        state_.font = fonts.isDictionary() && name.isName() ? fonts.getKey(name.getName()) : QPDFObjectHandle::newNull();
        state_.font_size = operand(1);
    } else if (op == "Tc") {
        state_.char_spacing = operand(1);
    } else if (op == "Tw") {
        state_.word_spacing = operand(1);
    } else if (op == "Tz") {
        state_.scale = operand(1) / 100;
    } else if (op == "TL") {
        state_.leading = operand(1);
    } else if (op == "Ts") {
        state_.rise = operand(1);
    } else if (op == "Tr") {
        state_.render_mode = static_cast<int>(operand(1));
    } else if (op == "Td" || op == "TD") {
        // "0 -14 TD" also sets the leading to 14, which later T*, ' and " use.
        if (op == "TD") state_.leading = -operand(1);
        // The move starts from the beginning of the line, not from where the last string ended,
        // hence the line matrix.
        line_matrix_ = translation(operand(2), operand(1)).then(line_matrix_);
        text_matrix_ = line_matrix_;
    } else if (op == "Tm" && operands_.size() >= 6) {
        line_matrix_ = {operand(6), operand(5), operand(4), operand(3), operand(2), operand(1)};
        text_matrix_ = line_matrix_;
    } else if (op == "T*" || op == "'" || op == "\"") {
        if (op == "\"" && operands_.size() >= 3) {
            // The operands are word spacing, character spacing, string. Both spacings must be set
            // before the string is shown, and they stay in force afterwards.
            state_.word_spacing = operand(3);
            state_.char_spacing = operand(2);
        }
        line_matrix_ = translation(0, -state_.leading).then(line_matrix_);
        text_matrix_ = line_matrix_;
        if (op != "T*" && !operands_.empty() && operands_.back().isString()) show(operands_.back().getStringValue());
    } else if (op == "Tj") {
        if (!operands_.empty() && operands_.back().isString()) show(operands_.back().getStringValue());
    } else if (op == "TJ") {
        if (operands_.empty() || !operands_.back().isArray()) return;
        for (QPDFObjectHandle item : operands_.back().aitems()) {
            if (item.isString()) {
                show(item.getStringValue());
            } else if (item.isNumber()) {
                // Positive numbers move back: 250 at size 12 and full scale shifts the text by -3.
                // Unlike codes, they get no character spacing.
                text_matrix_ = translation(-item.getNumericValue() / 1000 * state_.font_size * state_.scale, 0)
                                  .then(text_matrix_);
            }
        }
    }
}

}  // namespace

std::vector<PaperImage> soft_masked_images_on_paper(QPDFPageObjectHelper page) {
    // getAttribute also finds resources inherited from the page tree; false asks qpdf not to copy
    // shared ones, as they are only read here.
    PaperWalk walk(page.getAttribute("/Resources", false));
    page.parseContents(&walk);
    return walk.found();
}

}  // namespace kavelo::pdf
