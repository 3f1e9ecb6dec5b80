// qModulePane: the module dialog's list of one module list - a row per
// entry with its name, a "+" for entries with modules of their own and the
// file path, a ".." row to go up below the top list, and an empty row at
// the end for a new entry. Entries whose file is missing are drawn red.
// The pane reports to its dialog through a notification handler and hands
// list actions to the program window by the action code and index it puts
// into the shown list.
// qModEditLine: the dialog's Name and File fields (characters a file name
// cannot hold are refused; the Name field takes letters, digits and "_").
// qNameTip: the pop-up "Press [Enter] to update the list".
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/qt/zcontrols.h"
#include "platform/qt/zfont.h"
#include "ui/qpane.h"

class qModuleList;

class qModulePane : public qPane {
public:
    // notify(-1): the selection may have changed; 1 to 6: the codes below.
    qModulePane(zWindow* dialog, const zRect& place, qModuleList** shownListPlace, std::function<void(int)> notify,
                std::function<int()> listAction);
    ~qModulePane() override;

    int32_t hasFocus = 0;
    int32_t visibleRows = 0;
    int32_t rowHeight = 0;
    int32_t selected = 0;
    int32_t nameColumnWidth = 0;
    qModuleList** shownListPlace;

    qModuleList* list() const { return *shownListPlace; }
    int parentRows() const;
    int rowOf(int entry) const { return entry + parentRows(); }
    int entryOf(int row) const { return row - parentRows(); }
    int count() const;

    void selectFirst();
    void selectLast();
    void selectPrevious();
    void selectNext();
    void ensureSelectionVisible();
    void repaintRow(int entry, bool notifyOwner);
    void refresh();
    void insertEntry();
    void deleteEntry();
    void moveEntryUp();
    void moveEntryDown();
    void sendAction(int code, int index);

    int onButtonDown(qMouseButton button, int x, int y, uint32_t modifiers, bool doubleClick) override;
    int onKeyDown(int key, uint32_t modifiers) override;
    int onFocus(bool gained) override;
    int draw(const zRect& update) override;

    // The rows of the pane's scroller (tests).
    int firstRow() const;

    std::function<void()> focusDialog;

private:
    void scrollToRow(int row);
    std::function<void(int)> notify_;
    std::function<int()> listAction_;
    zFont normalFont_, boldFont_;
};

class qModEditLine : public zEditField {
public:
    qModEditLine(zWindow* dialog, int id, qModulePane* pane, std::function<void(int)> notify);
    qModulePane* pane;
    int32_t typed = 0;
    // Whether the field takes the character (1252 byte).
    bool accepts(uint8_t ch) const;
    std::function<void(bool back)> moveFocus;

private:
    std::function<void(int)> notify_;
};

class qNameTip : public zPane {
public:
    explicit qNameTip(zWindow* dialog);
    int32_t textWidth = 0, textHeight = 0;
    int draw(const zRect& update) override;
    static constexpr const char* kText = "Press [Enter] to update the list";

private:
    zFont font_;
};
