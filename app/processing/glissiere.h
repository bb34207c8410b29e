// Small builders shared by the processing windows' own controls.
#pragma once

#include <initializer_list>
#include <string>

class QBoxLayout;
class QSlider;
class QWidget;

// A horizontal slider (min..max, at valeur, with its hint) between the given end labels, added to
// the layout.
QSlider* Glissiere(QBoxLayout& layout, QWidget* parent, int min, int max, int valeur, const char* bulle,
                   std::initializer_list<const char*> bornes);
// The integer of a text; defaut when it is none.
int EntierTexte(const std::string& texte, int defaut);

class QButtonGroup;
class QGroupBox;

// A titled group of radio buttons in the given number of columns, the item at index valeur checked;
// the buttons' ids are their indexes.
QButtonGroup* GroupeRadio(QBoxLayout& layout, QWidget* parent, const char* titre,
                          std::initializer_list<const char*> items, int colonnes, int valeur,
                          QGroupBox** cadre = nullptr);
