// CDialogExt: the dialog every tab page and form derives from; Enter moves on instead of closing.
#pragma once

#include "ORVMFCExport.h"
#include "core/List.h"

#include <QDialog>

// A dialog that is also a list node, so tab controls keep their pages in a
// List. Return and Enter move the focus to the next control, as Tab would, so
// a form is filled in without closing it by accident; OK is pressed, not typed.
class ORVMFC_API CDialogExt : public QDialog, public Node {
    Q_OBJECT
public:
    // templateId names the page kind; it is kept for callers that tell pages apart by it.
    explicit CDialogExt(unsigned templateId = 0, QWidget* parent = nullptr);
    ~CDialogExt() override;

    unsigned TemplateId() const { return templateid; }

    // Moves the values of the controls into the page's data members (true)
    // or the data members into the controls (false); pages override it.
    virtual bool UpdateData(bool saveAndValidate = true);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    bool IsEnterKey(QKeyEvent* event) const;
    void WatchChildren(QObject* parent);

    unsigned templateid;
};
