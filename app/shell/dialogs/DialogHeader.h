// DialogHeader: the band with the program's icon and a title across the top of the project dialogs.
#pragma once

class QString;
class QWidget;

QWidget* CreateDialogHeader(const QString& text, QWidget* parent);
