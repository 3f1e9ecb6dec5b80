// qDate: today's date as text in six formats, shared by the date fields of
// every document. The texts are rebuilt whenever the local date differs
// from the day they were built for, so a field shows the date of the moment
// it is drawn. Month names come from the C library's current locale
// (English in the default one). The clock can be replaced for tests.
#pragma once

#include <ctime>
#include <functional>
#include <string>

class qDate {
public:
    // The one date service of the application.
    static qDate& global();

    qDate();
    // The text of format n (1-6; 0 counts as 1); null for other numbers.
    const char* formatText(int n);
    // Rebuilds the six texts for the clock's current local date.
    void buildTexts();
    // Replaces the clock (null: the system clock).
    void setClock(std::function<std::time_t()> clock);

private:
    std::function<std::time_t()> clock_;
    std::string texts_[6];
    int count_ = 0;
    int day_ = 0, month_ = 0, year_ = -1;
};
