// qCharMapWindow: what the main frame knows of the Character Map, the one
// modeless window that types the characters of a document's font into the
// document. The frame opens it on the Tools command, points it at the
// active program window's document pane and forgets it when it closes; the
// window itself is made above the program panes (by the document editor's
// layer, which installs the factory), so that the frame links no editor.
#pragma once

#include <functional>
#include <memory>

class qDocumentPane;
class zWindow;

class qCharMapWindow {
public:
    virtual ~qCharMapWindow() = default;
    // Follows a document pane (null: none).
    virtual void attachDocument(qDocumentPane* document) = 0;
    // The attached document's font may have changed: the map follows it.
    virtual void followFont() = 0;
    // The map's window.
    virtual zWindow& window() = 0;

    // Makes the map under owner; closed is called when the user closes it.
    // Without an installed factory there is no map (null).
    using Factory = std::function<std::unique_ptr<qCharMapWindow>(zWindow* owner, std::function<void()> closed)>;
    static void setFactory(Factory f);
    static std::unique_ptr<qCharMapWindow> make(zWindow* owner, std::function<void()> closed);
};
