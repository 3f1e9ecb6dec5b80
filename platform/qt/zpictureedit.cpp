// The picture test and the edit that applies it as the user types (a
// QValidator that refuses a text the picture does not fit).
#include "platform/qt/zpictureedit.h"

#include <QLineEdit>
#include <QValidator>
#include <vector>

#include "platform/qt/zqt_p.h"

namespace {

// One element of a picture: the characters it stands for and how many of
// them it takes at most.
struct PictureElement {
    std::string chars;  // the set; "#" stands for the digits
    int most = 1;
    bool fits(char c) const {
        if (chars == "#") return c >= '0' && c <= '9';
        return chars.find(c) != std::string::npos;
    }
};

// The set of a bracketed class, from after "[" to before "]".
std::string pictureSetOf(const std::string& p, std::size_t& i) {
    std::string set;
    while (i < p.size() && p[i] != ']') {
        char c = p[i];
        if (c == '\'' && i + 2 < p.size() && p[i + 2] == '\'') {
            set += p[i + 1];
            i += 3;
            continue;
        }
        if (i + 2 < p.size() && p[i + 1] == '-' && p[i + 2] != ']') {
            for (int k = static_cast<unsigned char>(c); k <= static_cast<unsigned char>(p[i + 2]); ++k)
                set += char(k);
            i += 3;
            continue;
        }
        set += c;
        ++i;
    }
    if (i < p.size()) ++i;  // the "]"
    return set;
}

std::vector<PictureElement> pictureElements(const std::string& p) {
    std::vector<PictureElement> out;
    std::size_t i = 0;
    while (i < p.size()) {
        PictureElement e;
        const char c = p[i];
        if (c == '#') {
            e.chars = "#";
            ++i;
        } else if (c == '[') {
            ++i;
            e.chars = pictureSetOf(p, i);
        } else if (c == '\'' && i + 2 < p.size() && p[i + 2] == '\'') {
            e.chars = std::string(1, p[i + 1]);
            i += 3;
        } else {
            e.chars = std::string(1, c);
            ++i;
        }
        if (i < p.size() && p[i] == '(') {
            int n = 0;
            std::size_t j = i + 1;
            while (j < p.size() && p[j] >= '0' && p[j] <= '9') n = n * 10 + (p[j++] - '0');
            if (j < p.size() && p[j] == ')' && j > i + 1) {
                e.most = n;
                i = j + 1;
            }
        }
        out.push_back(e);
    }
    return out;
}

class PictureValidator : public QValidator {
public:
    PictureValidator(QObject* parent, std::string picture) : QValidator(parent), picture_(std::move(picture)) {}
    State validate(QString& input, int&) const override {
        return zPictureFits(picture_, zFromQString(input)) ? Acceptable : Invalid;
    }

private:
    std::string picture_;
};

}  // namespace

bool zPictureFits(const std::string& picture, const std::string& text) {
    const std::vector<PictureElement> elements = pictureElements(picture);
    // reach[k]: the text's first k characters are taken by the elements so
    // far (every element may take none of them).
    std::vector<char> reach(text.size() + 1, 0);
    reach[0] = 1;
    for (const PictureElement& e : elements) {
        std::vector<char> next = reach;
        for (std::size_t k = 0; k < text.size(); ++k) {
            if (!reach[k]) continue;
            for (int n = 1; n <= e.most && k + n <= text.size() && e.fits(text[k + n - 1]); ++n) next[k + n] = 1;
        }
        reach.swap(next);
    }
    return reach[text.size()] != 0;
}

zPictureEdit::zPictureEdit(zFormDialog* dialog, int id, const std::string& picture, std::string* bound)
    : zEditLine(dialog, id, bound), picture_(picture) {
    if (auto* e = qobject_cast<QLineEdit*>(widget())) {
        e->setValidator(new PictureValidator(e, picture_));
        // The validator is the connection's context: it goes with the edit.
        QObject::connect(e, &QLineEdit::textEdited, e->validator(), [this] { notifyEdited(); });
    }
}

zPictureEdit::~zPictureEdit() {
    // The dialog's edit may outlive this control: it calls back no more.
    if (auto* e = qobject_cast<QLineEdit*>(widget()); e && e->validator())
        QObject::disconnect(e, &QLineEdit::textEdited, e->validator(), nullptr);
}
