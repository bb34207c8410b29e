// One statistic per block of consecutive values.
#pragma once

// Cuts the n source values into blocks of max(taille, 2) values (the last one shorter) and writes one
// value per block: kind 0 minimum, 1 maximum, 2 mean, 3 population standard deviation, 4 population
// variance, 5 total variance, 6 norm, 7 sum, 8 sum of squares, other kinds 0. Returns the number of
// blocks.
int StatistiqueParBlocs(int n, const double* source, double* destination, int taille, int type);
