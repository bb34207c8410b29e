#include "app/main/framelistecourbes.h"

#include "app/graph/ficheproprieteconstante.h"
#include "app/graph/ficheproprietecourbe.h"
#include "app/graph/imageflicker.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/listedetailcourbe.h"
#include "app/processing/fichetableur.h"
#include "core/base/texte/fctguid.h"
#include "shared/constantes.h"
#include "shared/courbes.h"

#include <QDrag>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
TFrameListeCourbes* gPrincipale = nullptr;

const TMonDragControlObjectEx* Objet(const QMimeData* source) {
    return qobject_cast<const TMonDragControlObjectEx*>(source);
}
} // namespace

TMonDragControlObjectEx::TMonDragControlObjectEx(QWidget* controle) : Controle(controle) {
    // A format of its own so that only the program's targets take it.
    setData(Format, QByteArray());
}

TFrameListeCourbes::TFrameListeCourbes(QWidget* parent) : QWidget(parent) {
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    EditFocus = new QLineEdit(this);
    EditFocus->setGeometry(-20, -20, 1, 1);
    ImageFlicker1 = new TImageFlicker(this);
    disposition->addWidget(ImageFlicker1);
    fListeDetailCourbe = std::make_unique<TListeDetailCourbe>();
    fListeDetailCourbe->SetFlicker(ImageFlicker1);
    fListeDetailCourbe->SetEditFocus(EditFocus);
    fListeDetailCourbe->OnDebutDrag = [this](QPoint depart) {
        auto* objet = new TMonDragControlObjectEx(ImageFlicker1);
        objet->Depart = depart;
        auto* drag = new QDrag(ImageFlicker1);
        drag->setMimeData(objet);
        drag->exec(Qt::CopyAction | Qt::MoveAction);
        fListeDetailCourbe->Flicker_EndDrag();
    };
    fListeDetailCourbe->OnProprieteCourbe = [](const std::string& idf) {
        if (TFicheProprieteCourbe* f = TFicheProprieteCourbe::Instance()) f->AfficheProporieteDe(idf);
    };
    fListeDetailCourbe->OnProprieteConstante = [](const std::string& idf) {
        if (TFicheProprieteConstante* f = TFicheProprieteConstante::Instance()) f->AfficheProporieteDe(idf);
    };
    fListeDetailCourbe->OnAvantSuppressionCourbe = [](const std::string& idf) {
        if (TFicheTableur* t = TFicheTableur::Instance()) {
            t->RetireAffichage("X" + idf);
            t->RetireAffichage("Y" + idf);
        }
    };
    fListeDetailCourbe->Init();
    if (!gPrincipale) gPrincipale = this;
}

TFrameListeCourbes::~TFrameListeCourbes() {
    if (gPrincipale == this) gPrincipale = nullptr;
    fListeDetailCourbe.reset();
}

TFrameListeCourbes* TFrameListeCourbes::Principale() { return gPrincipale; }
void TFrameListeCourbes::SetPrincipale(TFrameListeCourbes* f) { gPrincipale = f; }

void TFrameListeCourbes::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    ImageFlicker1->Dimensionne();
    fListeDetailCourbe->Resize();
}

void InfoDragDrop(const QMimeData* Source, TInfoDragDrop& aInfo) {
    aInfo = TInfoDragDrop{};
    const TMonDragControlObjectEx* o = Objet(Source);
    TFrameListeCourbes* f = TFrameListeCourbes::Principale();
    if (!o || !f || !o->Controle) return;
    const QPoint p = o->Controle->mapFromGlobal(o->Depart);
    f->fListeDetailCourbe->DetermineIDFDrag(p.x(), p.y(), aInfo);
}

bool DragCourbeAccepte(const QMimeData* Source, TEnsembleOnClickSur aKinds) {
    if (!Objet(Source)) return false;
    TInfoDragDrop info;
    InfoDragDrop(Source, info);
    return DansEnsemble(aKinds, info.OnClickSur);
}

void CourbeDragDrop(const QMimeData* Source, ComPtr<ICourbe2D>& aCourbe) {
    TInfoDragDrop info;
    InfoDragDrop(Source, info);
    if (info.OnClickSur == OCS_Representation) return;
    aCourbe = nullptr;
    if (info.OnClickSur != OCS_Courbe) return;
    if (ComPtr<ICourbes2D> m = ManagerCourbes()) OleCheck(m->RechercherCourbeParIDF(info.IDF1, aCourbe.Put()));
}

void NomObjetDrag(const QMimeData* Source, std::string& aNom) {
    aNom.clear();
    TInfoDragDrop info;
    InfoDragDrop(Source, info);
    ComPtr<ICourbe2D> c;
    if (ComPtr<ICourbes2D> m = ManagerCourbes()) OleCheck(m->RechercherCourbeParIDF(info.IDF1, c.Put()));
    if (c) {
        ComPtr<ICourbe1D> y;
        OleCheck(c->Get_Y(y.Put()));
        std::string nomY;
        OleCheck(y->Get_NomAvecIndex(&nomY));
        aNom = nomY;
        if (info.OnClickSur == OCS_Abscisse) {
            ComPtr<ICourbe1D> x;
            OleCheck(c->Get_X(x.Put()));
            std::string nomX;
            OleCheck(x->Get_Nom(&nomX));
            aNom = nomX + "." + nomY;
        }
        return;
    }
    IEdition* e = EditionGraphe();
    ComPtr<IConstantes> k;
    if (e) OleCheck(e->Constantes(k.Put()));
    if (!k) return;
    int32_t index = -1;
    OleCheck(k->IndexParIDF(GUIDToString(info.IDF1), &index));
    if (index >= 0) OleCheck(k->Get_Nom(index, &aNom));
}
