// Keyword recognition over the compiler's keyword table: the words are
// grouped once by length and first letter, and a word is compared only with
// the few keywords of its group.
#include "editors/qkeywordrecogniser.h"

#include <cstring>
#include <vector>

#include "compiler/qparser.h"

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

class KeywordGroups {
public:
    KeywordGroups()
    {
        for (int i = 0; keywordTable[i].token; ++i) {
            const char* word = keywordTable[i].word;
            std::size_t n = std::strlen(word);
            // Internal words (a leading underscore) can never be typed as a
            // keyword; the table's words are upper case already.
            if (n == 0 || n > qMaxKeywordLength || word[0] < 'A' || word[0] > 'Z')
                continue;
            groups_[n][word[0] - 'A'].push_back(word);
        }
    }

    bool contains(const char* upper, int length) const
    {
        for (const char* word : groups_[length][upper[0] - 'A'])
            if (std::memcmp(word, upper, static_cast<std::size_t>(length)) == 0)
                return true;
        return false;
    }

private:
    std::vector<const char*> groups_[qMaxKeywordLength + 1][26];
};

}  // namespace

int recogniseKeyword(const char* text, int available)
{
    if (!text || available <= 0 || !isAsciiLetter(text[0]))
        return 0;
    static const KeywordGroups groups;
    char upper[qMaxKeywordLength];
    int n = 0;
    while (n < available && n < qMaxKeywordLength && isEditorWordChar(text[n])) {
        char c = text[n];
        upper[n++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    // A word longer than every keyword is no keyword, whatever it starts with.
    if (n == qMaxKeywordLength && n < available && isEditorWordChar(text[n]))
        return 0;
    return groups.contains(upper, n) ? n : 0;
}
