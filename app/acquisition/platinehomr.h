// The stepper-motor board (HOMR) behind the current card driver, and the pictures of its windows drawn
// with QPainter: the motor with the coils a state energises, the NAND gate with its two switches.
#pragma once

#include "shared/carte_homr.h"
#include "shared/unknown.h"

class QPainter;
class QRectF;

// The board of the current card; without a card, or a card that is not the board, the interface
// error ("Interface non supportée") is raised.
ComPtr<ICarte_HOMR> PlatineHOMR();
// The board, or nullptr without raising.
ComPtr<ICarte_HOMR> PlatineHOMRSiPresente();

// Motor state k (0..15): the rotor and the four coils, coil n + 1 lit when bit n of k is set.
void DessineMoteur(QPainter& p, const QRectF& zone, int etat);
// The NAND gate with its switches S1 and S2 on its inputs and its output S.
void DessinePorteNAND(QPainter& p, const QRectF& zone);
