// zColorForm over QColorDialog (Qt's own dialog, the same on every desktop).
#include "platform/qt/zcolorform.h"

#include <QColorDialog>

#include "platform/qt/zqt_p.h"
#include "platform/qt/zwindow.h"

bool zColorForm::run() {
    zEnsureApplication();
    QWidget* parent = owner_ && owner_->widget() ? owner_->widget()->window() : nullptr;
    QColorDialog dialog(zToQColor(color_), parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return false;
    color_ = zFromQColor(dialog.currentColor());
    return true;
}
