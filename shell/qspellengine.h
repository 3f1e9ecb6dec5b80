// The spelling engine the speller and the dictionary dialog call: engine
// instances (handles), each with the main lexicon and personal or session
// dictionaries (ids), word checks with their result codes, suggestions,
// entries added, removed and listed. The main lexicon "171.lex" is the
// system's American English Hunspell pair; personal dictionaries are our
// own text files (qpersonaldict.h), a session dictionary lives in memory.
// Words cross this interface as the program's 1252 bytes and go to
// Hunspell in its dictionary's encoding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Result codes (0 is success).
enum : uint32_t {
    WRS_OK = 0,
    WRS_CAPITALIZATION = 0x808E4050,  // accepted only capitalised
    WRS_ABBREVIATION = 0x808E4051,    // ends in "." as a suggestion does
    WRS_ACCENT = 0x808E4052,          // a suggestion differs only by accents
    WRS_FAILED = 0x808E4053,          // the engine could not do what was asked
    WRS_MIXED_CASE = 0x808E4056,      // accepted in lower case or capitalised
    WRS_REPLACE = 0x808E4057,         // a dictionary entry with a correction
    WRS_NOT_FOUND = 0x808E5012,       // not in the dictionary
    WRS_FULL = 0x808E5033,            // the dictionary is full
    WRS_RECOVER = 0x808E7002,         // the dictionary file is damaged
};

// Open mode of the main lexicon.
constexpr int kWrsLexiconMode = 256;
// Entries a personal or session dictionary holds at most.
constexpr int kWrsMaxEntries = 65000;

// Where the main lexicon's Hunspell pair (en_US.aff, en_US.dic) is looked
// for: the one folder set here, or while none is set (empty) the folders
// of DICPATH, then "/usr/share/hunspell/", "/usr/share/myspell/dicts/" and
// "/usr/share/myspell/".
void setSpellLexiconFolder(const std::string& folder);
const std::string& spellLexiconFolder();
// The folders searched, in order, each ending with a slash.
std::vector<std::string> spellLexiconFolders();
// The first of them holding language.aff and language.dic; empty: none.
std::string spellLexiconFolderHolding(const std::string& language);

uint32_t WRSinit(int version, int32_t& handle);
// mode kWrsLexiconMode opens the main lexicon ("171.lex"), 0 a personal
// dictionary file.
uint32_t WRSopen(int32_t handle, const std::string& path, int mode, int16_t& id);
// A new empty dictionary: written to path, or in memory when path is empty.
uint32_t WRScreate(int32_t handle, const std::string& path, int16_t& id);
// Rewrites a damaged dictionary file with the lines that can be read.
uint32_t WRSrecover(int32_t handle, const std::string& path);
uint32_t WRScheck(int32_t handle, const char* word);
// The word's correction from a dictionary entry into buffer (size bytes).
uint32_t WRSgetreplacement(int32_t handle, const char* word, char* buffer, int size);
// Up to count suggestions into buffer, each ended by a zero byte, the list
// by an empty string; those with no 1252 form are dropped.
uint32_t WRScorrect(int32_t handle, const char* word, int count, char* buffer, int size);
uint32_t WRSadd(int32_t handle, int16_t id, const char* word, const char* replacement);
uint32_t WRSdelete(int32_t handle, int16_t id, const char* word);
// The dictionary's entries in order: 0 while one was delivered.
uint32_t WRSfirst(int32_t handle, int16_t id, char* buffer, int size);
uint32_t WRSnext(int32_t handle, int16_t id, char* buffer, int size);
void WRSclose(int32_t handle, int16_t id);
void WRSterminate(int32_t handle);
