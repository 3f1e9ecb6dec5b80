// The controls of a form dialog as the Qt widgets the tests type into and
// click: an edit line or a button by control id (null when the dialog has
// no such control, or it is of another kind).
#pragma once

#include <QAbstractButton>
#include <QLineEdit>

#include "platform/qt/zformdialog.h"

inline QLineEdit* editOf(zFormDialog& d, int id) { return qobject_cast<QLineEdit*>(d.controlWidget(id)); }
inline QAbstractButton* buttonOf(zFormDialog& d, int id) { return qobject_cast<QAbstractButton*>(d.controlWidget(id)); }
