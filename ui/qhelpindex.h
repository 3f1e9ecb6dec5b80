// qHelpIndex: the help file "tavoret.hlp" read into memory - the contents
// (a tree of titles), the keywords and the context numbers, each leading to
// a page and an anchor ("file.html#anchor") in the folder of pages beside
// the file. Window-free: the viewer and the tests of the pages read it.
//
// The file is text, one entry a line, fields separated by tabs:
//   TAVORET HELP 1                      first line, always
//   pages <TAB> help/                   the pages' folder, beside the file
//   contents <TAB> level <TAB> target <TAB> title
//   keyword <TAB> target <TAB> word
//   topic <TAB> number <TAB> target
// Blank lines and lines beginning with '#' are skipped.
#pragma once

#include <map>
#include <string>
#include <vector>

class qHelpIndex {
public:
    struct Contents {
        int level = 0;
        std::string target;
        std::string title;
    };
    struct Keyword {
        std::string word;
        std::string target;
    };

    // Reads the file; false (the index left empty, the reason in error())
    // when it cannot be read or is not a help file.
    bool read(const std::string& path);
    // The same from text, the pages' folder resolved against `folder`.
    bool parse(const std::string& text, const std::string& folder);

    const std::string& error() const { return error_; }
    // The folder of the pages (ends in '/').
    const std::string& pageFolder() const { return pageFolder_; }
    const std::vector<Contents>& contents() const { return contents_; }
    // The keywords, sorted with case ignored.
    const std::vector<Keyword>& keywords() const { return keywords_; }
    const std::map<int, std::string>& topics() const { return topics_; }

    // The page of the contents (the first contents entry), "" when none.
    std::string contentsTarget() const;
    // The row of the keyword, case ignored; -1 when it is not there.
    int findKeyword(const std::string& word) const;
    // The row nearest to a typed text: the first keyword that begins with
    // the longest beginning of the text that any keyword begins with (case
    // ignored); -1 when no keyword shares even its first letter.
    int nearestKeyword(const std::string& text) const;
    // The target of a context number, "" when none.
    std::string topicTarget(int id) const;

private:
    std::string error_;
    std::string pageFolder_;
    std::vector<Contents> contents_;
    std::vector<Keyword> keywords_;
    std::vector<std::string> folded_;  // the keywords in upper case, same order
    std::map<int, std::string> topics_;
};
