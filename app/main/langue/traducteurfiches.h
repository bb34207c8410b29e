// Translation of the program's windows: every user text of a window and of what it holds goes
// through the module's catalogue, the French text being the id. The first translation leaves on
// the window a child named "GNUgettextMarker" that keeps the French texts for later retranslations.
#pragma once

#include "core/base/langue/i18n.h"

#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>

class QObject;
class QWidget;

class TTraducteurFiches : public TPasseFiches {
public:
    static constexpr const char* NomMarqueur = "GNUgettextMarker";

    // The module's translator, the one the language component uses.
    static TTraducteurFiches& Instance();

    // Leaves untranslated every text of a class and of what its objects contain.
    void IgnoreClasse(const QString& classe);
    // Leaves untranslated a property of a class, or the child object of that name inside it.
    void IgnoreProprieteClasse(const QString& classe, const QString& propriete);
    bool ClasseIgnoree(const QString& classe) const;
    bool ProprieteIgnoree(const QString& classe, const QString& propriete) const;
    // The texts the program leaves untranslated: option and interface lists, stored data, numbers.
    void IgnoreProprietesStandard();

    // First translation of a window (or any object and what it owns); marks it.
    virtual void TraduitComposant(QObject* composant);
    // Translates again from the French texts kept by the marker; objects added since are translated.
    virtual void RetraduitComposant(QObject* composant);
    static bool EstTraduit(const QObject* composant);

    // Every window of the application in turn; an error on one window does not stop the others.
    void TraduitFiches(bool retraduire, bool recensementAuto) override;
    // The application's windows (popup menus and tooltips belong to their window).
    static QList<QWidget*> Fiches();

private:
    bool Ignore(const QObject* objet, const QList<const QObject*>& ancetres) const;
    void Parcourt(QObject* objet, class TMarqueurTraduction* marqueur, QList<const QObject*>& ancetres);

    QSet<QString> fClassesIgnorees;
    QList<QPair<QString, QString>> fProprietesIgnorees;
};

// Registers the texts left untranslated and makes the language component translate the windows.
void InitialiseTraductionFiches();
// Qt's own translations and the layout direction follow the language in force (run at each
// translation pass).
void AppliqueLangueQt();
// The language in force as a locale, for the dates and month names the program writes (the system's
// own formats when it speaks that language). Numbers keep the decimal separator setting.
QLocale LocaleDuProgramme();
