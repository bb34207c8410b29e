// Readings of inputs outside any acquisition, through the card's fast mode: the mean of a few
// readings of one input, or of the two inputs of a pair; and the pairs of inputs of the sensor
// connectors (input n and input n + 4).
#pragma once

#include <cstdint>

struct ICarte;

// When configurer is set, the card's channel order becomes this input alone, with the period (µs),
// permanent mode, the number of points and no trigger; the mean of nombre readings. 0 without a card
// or when it does not answer. The card's channel order is put back afterwards.
double MesureMoyenneEntree(ICarte* carte, int32_t entree, bool configurer, double periode, int32_t nombre);
// The same for the two inputs of a pair, read together.
void MesureMoyenneEntreeEx(ICarte* carte, int32_t entree1, int32_t entree2, double periode, int32_t nombre,
                           bool configurer, double& moyenne1, double& moyenne2);

int32_t IndexEntreeDiff(int32_t entree);
int32_t EntreeDiffPlus(int32_t paire);
int32_t EntreeDiffMoins(int32_t paire);
