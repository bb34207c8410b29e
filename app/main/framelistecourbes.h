// The curve list frame of the main window, the drag object of the list, and what a drop target asks
// of a drag: what was under its start point, whether to accept it, the curve and its name.
#pragma once

#include "app/main/infodragdrop.h"
#include "shared/unknown.h"

#include <QMimeData>
#include <QPoint>
#include <QWidget>

#include <memory>
#include <string>

class QLineEdit;
class TImageFlicker;
class TListeDetailCourbe;
struct ICourbe2D;

// The drag object of the curve list: where the drag started, in screen coordinates.
class TMonDragControlObjectEx : public QMimeData {
    Q_OBJECT
public:
    static constexpr const char* Format = "application/x-pirox-liste-courbes";
    explicit TMonDragControlObjectEx(QWidget* controle);
    QPoint Depart;
    QWidget* Controle;
};

class TFrameListeCourbes : public QWidget {
    Q_OBJECT
public:
    explicit TFrameListeCourbes(QWidget* parent = nullptr);
    ~TFrameListeCourbes() override;

    QLineEdit* EditFocus;
    TImageFlicker* ImageFlicker1;
    std::unique_ptr<TListeDetailCourbe> fListeDetailCourbe;

    // The main window's list, asked by every drop target.
    static TFrameListeCourbes* Principale();
    static void SetPrincipale(TFrameListeCourbes* f);

protected:
    void resizeEvent(QResizeEvent* e) override;
};

// What the drag designates; (OCS_Rien, null, null, false, false) for a drag from elsewhere.
void InfoDragDrop(const QMimeData* Source, TInfoDragDrop& aInfo);
bool DragCourbeAccepte(const QMimeData* Source, TEnsembleOnClickSur aKinds);
// The dragged curve (left as it was for a representation).
void CourbeDragDrop(const QMimeData* Source, ComPtr<ICourbe2D>& aCourbe);
void NomObjetDrag(const QMimeData* Source, std::string& aNom);
