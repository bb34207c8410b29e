// Card kinds and the current card driver: the table of the nine kinds, the kinds the edition
// allows, the current kind and card, loading a kind's driver, handing the card to the libraries,
// and releasing it. The PCI card, once created, is kept until the end of the process.
#pragma once

#include "shared/carte.h"

#include <cstdint>
#include <string>

enum TIndexCarte : int32_t {
    IC_Aucune = 0,
    IC_KaltoPCI = 1,
    IC_KaltoZELK = 2,
    IC_KaltoHOMR = 3,
    IC_KaltoRX4 = 4,
    IC_KaltoQ7 = 5,
    IC_KaltoQ7BT = 6,
    IC_KaltoQ7B = 7,
    IC_KaltoQ7_Plus = 8,
};
inline constexpr int32_t NbIndexCarte = 9;

// Value name ("IC_KaltoPCI"), display name ("Kalto-PCI") and driver file ("libKaltoPCI.so"; empty
// for IC_Aucune). A value outside the table is taken as IC_Aucune.
std::string NomValeurCarte(int32_t aIndex);
std::string NomAffichageCarte(int32_t aIndex);
std::string FichierDriverCarte(int32_t aIndex);

// Kinds named in a list separated by ";" (names without "IC_", any letter case; unknown names ignored).
void ChargeCartesAutorisees(const std::string& aListe);
// Display names of the allowed kinds in table order, separated by one CR; "Aucune" when none is.
std::string ListeCartesAutorisees();
int PositionCarteAutorisee(int32_t aIndex);
TIndexCarte CarteAutoriseeALaPosition(int aPosition);

// Library folder + driver file, unless the local layer names another file for the kind.
std::string CheminDriverCarte(int32_t aIndex);
std::string CheminDriverCarteCourante();

ICarte* GetInstanceCarte();
TIndexCarte IndexCarteCourante();
bool TIndexCarteEstPCI();
bool TIndexCarteEstZELK();
bool TIndexCarteEstRX4();
bool TIndexCarteEstQ7();
bool TIndexCarteEstQ7BT();
bool TIndexCarteEstQ7B();
bool TIndexCarteEstQ7OuQ7B();

// Makes the kind current: releases the card held, loads the kind's driver (the kept PCI card for
// PCI), hands the card to the libraries. A failure leaves no card, the requested kind current.
void ChangeCarte(int32_t aIndex);
// Releases the current card (nothing when the edition has no card).
void LibereCarte();
// Releases the kept PCI card (end of the process).
void LiberePCI();

// Lending of the card to another program: no card is held meanwhile.
bool CartePretee();
void SetCartePretee(bool aPretee);
TIndexCarte IndexCarteAvantPret();
void SetIndexCarteAvantPret(int32_t aIndex);
