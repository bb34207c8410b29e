#include "app/main/fichebaseskin.h"

#include "app/main/langue/traducteurfiches.h"
#include "core/program/plandetravail/donneesplandetravail.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

QSize TEnvironnementFenetres::Ecran() {
    if (TailleEcran) return TailleEcran();
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->availableGeometry().size();
    return {1024, 768};
}

namespace {

void Modifie() {
    if (TEnvironnementFenetres::DocumentModifie) TEnvironnementFenetres::DocumentModifie();
}

} // namespace

TFicheBaseSkin::TFicheBaseSkin(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    Clear();
}

TFicheBaseSkin::~TFicheBaseSkin() = default;

void TFicheBaseSkin::Clear() {
    const QSize ecran = TEnvironnementFenetres::Ecran();
    move((ecran.width() - width()) / 2, (ecran.height() - height()) / 2);
}

void TFicheBaseSkin::showEvent(QShowEvent* e) {
    if (!FPrete) {
        // The controls exist once the descendants' constructors have run: skin and translate them now.
        FPrete = true;
        const auto& feuille = SkinOutils ? TEnvironnementFenetres::FeuilleOutils : TEnvironnementFenetres::FeuilleDialogue;
        if (feuille) setStyleSheet(feuille());
        TTraducteurFiches::Instance().TraduitComposant(this);
    }
    QDialog::showEvent(e);
    Modifie();
}

void TFicheBaseSkin::moveEvent(QMoveEvent* e) {
    QDialog::moveEvent(e);
    if (isVisible()) Modifie();
}

void TFicheBaseSkin::closeEvent(QCloseEvent* e) {
    Modifie();
    QDialog::closeEvent(e);
    if (e->isAccepted() && !CacherALaFermeture) deleteLater();
}

void TFicheBaseSkin::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && RedimensionnementAuto) {
        int bas = 0;
        for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisibleTo(this)) bas = std::max(bas, w->geometry().bottom() + 1);
        resize(width(), bas + 10);
    }
}

void EcrirePositionFiche(const QWidget& fiche, TParametreFenetre& p, const std::string& aNomfichier,
                         const std::string& aTag, bool aRewrite) {
    p.Top = fiche.y();
    p.Left = fiche.x();
    p.Height = fiche.height();
    p.Width = fiche.width();
    p.Visible = fiche.isVisible();
    p.Ecrire(aNomfichier, aTag + " FICHE", aRewrite);
}

void LirePositionFiche(QWidget& fiche, TParametreFenetre& p, const std::string& aTexte, const std::string& aTag,
                       bool garderTaille) {
    p.SetDataXML(aTag + " FICHE", aTexte);
    if (p.Valide()) {
        const QSize ecran = TEnvironnementFenetres::Ecran();
        int32_t h = garderTaille ? fiche.height() : p.Height;
        int32_t w = garderTaille ? fiche.width() : p.Width;
        int32_t top = p.Top, left = p.Left;
        // Read from a document: kept on the screen, whatever the numbers.
        TDonneesPlanDeTravail::BorneRectangle(left, top, w, h, ecran.width(), ecran.height());
        fiche.move(left, top);
        fiche.resize(w, h);
    }
    fiche.setVisible(p.Visible);
    if (p.Visible) fiche.raise();
}

void TFicheBaseSkin::Ecrire(const std::string& aNomfichier, const std::string& aTag, bool aRewrite) {
    EcrirePositionFiche(*this, ParametreFenetre, aNomfichier, aTag, aRewrite);
}

void TFicheBaseSkin::Lire(const std::string& aTexte, const std::string& aTag) {
    LirePositionFiche(*this, ParametreFenetre, aTexte, aTag, SkinOutils);
}

TFicheBaseSkinPlanDeTravail::TFicheBaseSkinPlanDeTravail(QWidget* parent) : QMdiSubWindow(parent) {
    const QSize ecran = TEnvironnementFenetres::Ecran();
    FInitWidth = ecran.width() / 2;
    FInitHeight = ecran.height() / 2;
    FInitTop = y();
    FInitLeft = x();
    if (TEnvironnementFenetres::FeuilleOutils) setStyleSheet(TEnvironnementFenetres::FeuilleOutils());
}

void TFicheBaseSkinPlanDeTravail::SetVisible(bool aValeur) {
    if (aValeur == FVisible) return;
    FVisible = aValeur;
    if (aValeur) {
        setGeometry(FInitLeft, FInitTop, FInitWidth, FInitHeight);
    } else {
        const QSize ecran = TEnvironnementFenetres::Ecran();
        move(ecran.width() + 500, ecran.height() + 500);
    }
    if (TEnvironnementFenetres::MAJFenetreDispo) TEnvironnementFenetres::MAJFenetreDispo();
}

void TFicheBaseSkinPlanDeTravail::closeEvent(QCloseEvent* e) {
    if (StopEventSize) setWindowState(Qt::WindowNoState);
    if (TEnvironnementFenetres::RetireOnglet) TEnvironnementFenetres::RetireOnglet(this);
    e->ignore();
    SetVisible(false);
}

void TFicheBaseSkinPlanDeTravail::changeEvent(QEvent* e) {
    QMdiSubWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || StopEventSize || !TEnvironnementFenetres::Notifie) return;
    const Qt::WindowStates etat = windowState();
    if (etat & Qt::WindowMinimized) return;
    // The frame sends several state changes for one maximise: report each change of state once.
    const bool maximise = (etat & Qt::WindowMaximized) != 0;
    if (maximise == FMaximiseSignale) return;
    FMaximiseSignale = maximise;
    TEnvironnementFenetres::Notifie(maximise ? 28 : 29, windowTitle().toStdString());
}

void TFicheBaseSkinPlanDeTravail::focusInEvent(QFocusEvent* e) {
    QMdiSubWindow::focusInEvent(e);
    if (TEnvironnementFenetres::SelectionneOnglet) TEnvironnementFenetres::SelectionneOnglet(this);
}
