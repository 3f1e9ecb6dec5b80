// A list of strings a control shows (a combo box's items): what the font
// server binds to find faces by index and by name.
#pragma once

#include <string>
#include <vector>

class zStringList {
public:
    virtual ~zStringList() = default;
    virtual int count() const = 0;
    // The item at index; empty past the end.
    virtual std::string itemText(int index) const = 0;
    // The index of the item equal to text, -1 when none.
    virtual int findStringExact(const std::string& text) const {
        for (int i = 0; i < count(); ++i)
            if (itemText(i) == text) return i;
        return -1;
    }
};

// A list kept in memory.
class zStringVector : public zStringList {
public:
    zStringVector() = default;
    explicit zStringVector(std::vector<std::string> items) : items_(std::move(items)) {}
    int count() const override { return static_cast<int>(items_.size()); }
    std::string itemText(int index) const override {
        return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : std::string();
    }
    void add(const std::string& s) { items_.push_back(s); }
    std::vector<std::string>& items() { return items_; }

private:
    std::vector<std::string> items_;
};
