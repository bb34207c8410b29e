#!/usr/bin/python3
"""Reference values for the numeric tests, computed with SciPy and NumPy (Debian python3-scipy).

Run from this folder with the system Python: /usr/bin/python3 reference_numerique.py
It rewrites filtres_reference.txt, splines_reference.txt and fenetres_reference.txt. The tests read
those files only; they never need SciPy.
"""
import math

import numpy as np
from scipy import interpolate, signal

# Normalised low-pass prototypes (denominators, ascending powers of s, cut-off 1 rad/s).
PROTOTYPES = {
    0: [[1, 1], [1, 1.4142, 1], [1, 2, 2, 1], [1, 2.613, 3.414, 2.613, 1],
        [1, 3.236, 5.236, 5.236, 3.236, 1], [1, 3.864, 7.464, 9.1416, 7.464, 3.864, 1]],
    1: [[1, 1], [1, 1.36, 0.616], [1, 1.75, 1.225, 0.357], [1, 2.13, 1.944, 0.92, 0.196],
        [1, 2.421, 2.604, 1.574, 0.544, 0.0877], [1, 2.029, 2.108, 1.319, 0.536, 0.131, 0.0168]],
    2: [[1, 1], [1, 0.94, 0.66], [1, 2.145, 1.751, 1.399], [1, 2.704, 4.532, 3.159, 2.64],
        [1, 4.207, 7.318, 10.826, 6.549, 5.586], [1, 4.601, 12.643, 17.58, 24.124, 13.064, 11.362]],
}
PASSE_HAUT, PASSE_BAS, PASSE_BANDE, REJECTEUR = 0, 1, 2, 3


def conception(famille, type_filtre, fe, fc, largeur, ordre):
    bande = type_filtre in (PASSE_BANDE, REJECTEUR)
    n = max(1, min(ordre, 3 if bande else 6))
    a = PROTOTYPES[famille][n - 1][::-1]  # SciPy wants descending powers
    b = [1.0]
    d = largeur / fc
    if type_filtre == PASSE_HAUT:
        b, a = signal.lp2hp(b, a, wo=1.0)
    elif type_filtre == PASSE_BANDE:
        b, a = signal.lp2bp(b, a, wo=1.0, bw=d)
    elif type_filtre == REJECTEUR:
        b, a = signal.lp2bs(b, a, wo=1.0, bw=d)
    # Pre-warping at fc: s = C (1 - z^-1)/(1 + z^-1) with C = cot(pi fc / fe) is SciPy's bilinear
    # transform with a sampling rate of C / 2.
    c = 1.0 / math.tan(math.pi * fc / fe)
    bz, az = signal.bilinear(b, a, fs=c / 2.0)
    N = 2 * n if bande else n
    bz = np.concatenate([np.zeros(N + 1 - len(bz)), bz]) if len(bz) < N + 1 else bz
    coeff_a = bz / az[0]
    coeff_b = np.concatenate([[1.0], -az[1:] / az[0]])
    return n, coeff_a, coeff_b


def filtres():
    lignes = ["# Filter coefficients computed by SciPy " + __import__("scipy").__version__ +
              " (lp2hp/lp2bp/lp2bs and bilinear with pre-warping) from the prototype tables.",
              "# famille type fe fc largeur ordre N A[0..N] B[0..N]"]
    cas = [(1000.0, 50.0, 20.0), (44100.0, 3000.0, 1500.0), (100.0, 12.5, 5.0)]
    for famille in (0, 1, 2):
        for type_filtre in (PASSE_HAUT, PASSE_BAS, PASSE_BANDE, REJECTEUR):
            maxi = 3 if type_filtre in (PASSE_BANDE, REJECTEUR) else 6
            for ordre in range(1, maxi + 1):
                for fe, fc, largeur in cas:
                    n, ca, cb = conception(famille, type_filtre, fe, fc, largeur, ordre)
                    N = len(cb) - 1
                    valeurs = [famille, type_filtre, repr(fe), repr(fc), repr(largeur), ordre, N]
                    valeurs += [repr(float(v)) for v in ca] + [repr(float(v)) for v in cb]
                    lignes.append(" ".join(str(v) for v in valeurs))
    with open("filtres_reference.txt", "w") as f:
        f.write("\n".join(lignes) + "\n")


def splines():
    x = np.array([0.0, 0.7, 1.1, 2.5, 3.0, 4.2, 5.0, 6.9])
    y = np.array([1.0, -0.3, 2.2, 0.5, 0.9, -1.7, 3.1, 0.0])
    cs = interpolate.CubicSpline(x, y, bc_type="natural")
    requetes = np.array([-0.5, 0.0, 0.35, 0.7, 0.9, 1.8, 2.5, 2.75, 3.6, 4.2, 4.6, 6.0, 6.9, 7.5])
    lignes = ["# Natural cubic spline values computed by SciPy " + __import__("scipy").__version__ +
              " (CubicSpline, bc_type='natural'; outside the points, the end polynomials extended).",
              "X " + " ".join(repr(v) for v in x),
              "Y " + " ".join(repr(v) for v in y),
              "R " + " ".join(repr(v) for v in requetes),
              "S " + " ".join(repr(float(v)) for v in cs(requetes, extrapolate=True))]
    with open("splines_reference.txt", "w") as f:
        f.write("\n".join(lignes) + "\n")


def fenetres():
    N = 8
    k = np.arange(1, N + 1)
    u = k - N / 2.0
    a = 2 * np.pi * u / N
    tri = np.ones(N)
    for j in range(N // 2):
        tri[j] *= 2 * (j + 1) / N
        tri[N - 1 - j] *= 2 * (j + 1) / N
    table = [
        np.ones(N), tri, np.cos(np.pi * u / N) ** 2, np.exp(-0.5 * (6 * u / N) ** 2),
        0.543478261 + 0.456521739 * np.cos(a),
        0.42659 + 0.49656 * np.cos(a) + 0.076848 * np.cos(2 * a),
        0.35875 + 0.48829 * np.cos(a) + 0.14128 * np.cos(2 * a) + 0.01168 * np.cos(3 * a),
        0.3635819 + 0.4891775 * np.cos(a) + 0.1365995 * np.cos(2 * a) + 0.0106411 * np.cos(3 * a),
        np.zeros(N),
    ]
    lignes = ["# Window weights for N = 8 computed by NumPy " + np.__version__ + " (one line per window 0 .. 8)."]
    lignes += [" ".join(repr(float(v)) for v in w) for w in table]
    with open("fenetres_reference.txt", "w") as f:
        f.write("\n".join(lignes) + "\n")


if __name__ == "__main__":
    filtres()
    splines()
    fenetres()
