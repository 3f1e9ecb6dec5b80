// The number box and the number test.
#include "ui/qdoublecombobox.h"

#include <charconv>
#include <locale>
#include <sstream>
#include <vector>

int isNumberText(const std::string& text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    bool point = false, exponent = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') continue;
        if (c == '.') {
            if (point || exponent) return 0;
            point = true;
        } else if (c == 'e' || c == 'E') {
            if (exponent) return 0;
            exponent = true;
            if (i + 1 < text.size() && (text[i + 1] == '-' || text[i + 1] == '+')) ++i;
        } else {
            return 0;  // anything else, bytes above 127 included
        }
    }
    return 1;
}

namespace {

// A picture element: a digit place or a literal character.
struct Element {
    bool digit;
    char literal;
};

std::vector<Element> parsePicture(const std::string& picture) {
    std::vector<Element> out;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const char c = picture[i];
        if (c == '\'') {
            for (++i; i < picture.size() && picture[i] != '\''; ++i) out.push_back({false, picture[i]});
        } else if (c == '9') {
            out.push_back({true, 0});
        } else {
            out.push_back({false, c});
        }
    }
    return out;
}

}  // namespace

bool pictureAccepts(const std::string& picture, const std::string& text) {
    // Digit places may stay empty (a number need not fill them); literals
    // must come in their place. The states are the positions in the picture
    // that the text read so far can end at.
    const std::vector<Element> el = parsePicture(picture);
    std::vector<char> states(el.size() + 1, 0);
    auto closure = [&](std::vector<char>& s) {
        for (std::size_t p = 0; p < el.size(); ++p)
            if (s[p] && el[p].digit) s[p + 1] = 1;
    };
    states[0] = 1;
    closure(states);
    for (char c : text) {
        std::vector<char> next(el.size() + 1, 0);
        bool any = false;
        for (std::size_t p = 0; p < el.size(); ++p) {
            if (!states[p]) continue;
            const bool ok = el[p].digit ? (c >= '0' && c <= '9') : c == el[p].literal;
            if (ok) {
                next[p + 1] = 1;
                any = true;
            }
        }
        if (!any) return false;
        closure(next);
        states.swap(next);
    }
    return true;
}

qDoubleComboBox::qDoubleComboBox(zFormDialog* dialog, int id, double* bound, const char* picture, int)
    : zComboBoxFull(dialog, id, &text_), bound_(bound), picture_(picture ? picture : kDefaultPicture) {
    setEditUpdateHandler([this] { editUpdate(); });
    setSelChangeHandler([this] { selectionChanged(); });
}

void qDoubleComboBox::editUpdate() {
    const std::string shown = editText();
    if (shown.empty() || pictureAccepts(picture_, shown)) {
        zComboBoxFull::store();
        if (handler_) handler_(zCBN_EDITUPDATE);
    } else {
        setEditText(text_);  // the keystroke that broke the picture is undone
    }
}

void qDoubleComboBox::selectionChanged() {
    text_ = itemText(selection());
    if (handler_) handler_(zCBN_SELCHANGE);
}

void qDoubleComboBox::load() {
    if (bound_) {
        std::ostringstream s;
        s.imbue(std::locale::classic());
        s << *bound_;
        text_ = s.str();
    }
    zComboBoxFull::load();
}

void qDoubleComboBox::store() {
    zComboBoxFull::store();
    if (!bound_) return;
    // The leading part that forms a number, read the same in every locale.
    const char* first = text_.data();
    const char* last = first + text_.size();
    if (first != last && *first == '+') ++first;
    double v = 0;
    if (std::from_chars(first, last, v).ec != std::errc()) v = 0;
    *bound_ = v;
}
