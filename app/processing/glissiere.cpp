/*
 * Builds translated sliders and radio groups for a caller's layout, and reads integers from text.
 */
#include "app/processing/glissiere.h"

#include "core/base/langue/i18n.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include <charconv>

QSlider* Glissiere(QBoxLayout& layout, QWidget* parent, int min, int max, int valeur, const char* bulle,
                   std::initializer_list<const char*> bornes) {
    auto* ligne = new QHBoxLayout;
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(min, max);
    s->setValue(valeur);
    s->setToolTip(QString::fromStdString(i18n::_(bulle)));
    // The first end label goes before the slider, the second after it; further ones are ignored.
    const char* const* b = bornes.begin();
    if (bornes.size() > 0) ligne->addWidget(new QLabel(QString::fromStdString(i18n::_(b[0])), parent));
    ligne->addWidget(s, 1);
    if (bornes.size() > 1) ligne->addWidget(new QLabel(QString::fromStdString(i18n::_(b[1])), parent));
    layout.addLayout(ligne);
    return s;
}

// Blanks around the number are accepted, so " 12 " gives 12, while "12a", "+5" or a value too
// large for int gives defaut.
int EntierTexte(const std::string& texte, int defaut) {
    size_t d = texte.find_first_not_of(" \t\r\n");
    if (d == std::string::npos) return defaut;
    int v = 0;
    const char* fin = texte.data() + texte.size();
    auto [p, ec] = std::from_chars(texte.data() + d, fin, v);
    if (ec != std::errc() ||
        texte.find_first_not_of(" \t\r\n", static_cast<size_t>(p - texte.data())) != std::string::npos)
        return defaut;
    return v;
}

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>

QButtonGroup* GroupeRadio(QBoxLayout& layout, QWidget* parent, const char* titre,
                          std::initializer_list<const char*> items, int colonnes, int valeur,
                          QGroupBox** cadre) {
    auto* g = new QGroupBox(QString::fromStdString(i18n::_(titre)), parent);
    auto* grille = new QGridLayout(g);
    auto* groupe = new QButtonGroup(g);
    int i = 0;
    // Rounded up, and the grid fills column by column: 5 items in 2 columns give (5 + 1) / 2 = 3
    // rows, so item 3 lands at row 0 of column 1. colonnes must be above zero.
    const int lignes = (static_cast<int>(items.size()) + colonnes - 1) / colonnes;
    for (const char* item : items) {
        auto* b = new QRadioButton(QString::fromStdString(i18n::_(item)), g);
        groupe->addButton(b, i);
        grille->addWidget(b, i % lignes, i / lignes);
        // An index outside the list leaves no button checked.
        if (i == valeur) b->setChecked(true);
        ++i;
    }
    layout.addWidget(g);
    if (cadre) *cadre = g;
    return groupe;
}
