// The texts of the windows' own menus, caption buttons, message boxes and standard dialogs (one
// line "key=text" each, translated), and the inert miniature window that shows a skin.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <string>
#include <utility>
#include <vector>

class QWidget;

// The keys and their French texts, in order.
const std::vector<std::pair<const char*, const char*>>& TableTextesSkin();
// Every line "key=text" translated into the current language, each followed by CR LF but the last.
std::string TexteRessourcesSkin();
// The lines as the main window holds them before the first change of language (without MORECOLORS).
QStringList TextesSkinInitiaux();

// Gives Qt's own buttons and dialogs the skin texts of the current language.
class TTraducteurSkin : public QTranslator {
public:
    // Takes the texts from "key=text" lines.
    void Charge(const QStringList& lignes);
    bool isEmpty() const override { return FTextes.isEmpty(); }
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;

private:
    QHash<QString, QString> FTextes;
};

// The preview of a skin inside a panel: an inert window "Aperçu" with its input panel and eight
// buttons, "EA0" pressed; returns the window.
QWidget* CreerApercuSkin(QWidget* panneau, const QString& feuille);
