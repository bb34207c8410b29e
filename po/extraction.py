#!/usr/bin/env python3
"""Texts of the program for the catalogues.

  extraction.py pot <source folder> <file.pot>
      writes every text the program shows: the code's texts marked by the keywords of
      po/mots-cles.txt (functions, helpers, arrays marked N_) and the texts of the data files
      (option names, unit names and descriptions).
  extraction.py oublis <source folder>
      lists the windowed program's string literals that read as a French text and reach neither the
      extraction nor po/hors-catalogue.txt (texts never shown: keys, formats, names); exits 1 when
      there is one.
"""
import os
import re
import subprocess
import sys
import tempfile

DOSSIERS_CODE = ("core", "document", "processing", "acquisition", "drivers", "app", "tools", "video")

# Literals passed to these are never shown.
NON_AFFICHES = ("setObjectName", "nomme", "findChild", "findChildren", "setProperty", "property",
                "setStyleSheet", "qWarning", "qDebug", "QStringLiteral", "QLatin1String", "Cherche", "Controle",
                "LitChaine", "EcritChaine", "LitEntier", "EcritEntier", "LitBooleen", "EcritBooleen",
                "ReadString", "WriteString", "ReadInteger", "WriteInteger", "ReadBool", "WriteBool",
                # saved properties, curves' names in the document
                "Entier", "ChaineLarge", "Chaine", "Champ", "Booleen", "Objet", "Acces", "Reel", "TClasseInfo",
                "CreationCourbe2D", "Set_Nom")


def sources(racine, dossiers):
    r = []
    for d in dossiers:
        for base, _, fichiers in os.walk(os.path.join(racine, d)):
            r += [os.path.join(base, f) for f in fichiers if f.endswith(".cpp")]
    return sorted(r)


def mots_cles(racine):
    with open(os.path.join(racine, "po", "mots-cles.txt"), encoding="utf-8") as f:
        return [l.strip() for l in f if l.strip() and not l.startswith("#")]


def xgettext(fichiers, options, sortie):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as liste:
        liste.write("\n".join(fichiers) + "\n")
    try:
        subprocess.run(["xgettext", "--from-code=UTF-8", "--language=C++", "--no-wrap", "-o", sortie, "-f",
                        liste.name] + options, check=True, stderr=subprocess.DEVNULL)
    finally:
        os.unlink(liste.name)


def lit_pot(chemin):
    """Message ids of a template, as the file writes them (escapes kept)."""
    ids, courant = set(), None
    if not os.path.exists(chemin):
        return ids
    with open(chemin, encoding="utf-8") as f:
        for l in f:
            l = l.rstrip("\n")
            if l.startswith("msgid "):
                courant = l[7:-1]
            elif l.startswith("msgstr"):
                if courant:
                    ids.add(courant)
                courant = None
            elif l.startswith('"') and courant is not None:
                courant += l[1:-1]
    return ids


def echappe(t):
    return t.replace("\\", "\\\\").replace('"', '\\"')


def textes_donnees(racine):
    """(file, line, text) of every text of the data files that the program shows."""
    r = []

    def colonnes(chemin, index, garde=lambda c: True):
        with open(os.path.join(racine, chemin), encoding="utf-8") as f:
            for n, l in enumerate(f, 1):
                if l.startswith("#") or not l.strip():
                    continue
                c = l.rstrip("\n").split("\t")
                if not garde(c):
                    continue
                for i in index:
                    if i < len(c) and c[i].strip():
                        r.append((chemin, n, c[i]))

    # The options the user may change are the ones the options window lists.
    colonnes("data/Options/fonctions.txt", (1,), lambda c: len(c) > 4 and c[4] == "O")
    colonnes("data/Catalogues/unites.txt", (1, 3))
    return r


def pot(racine, sortie):
    cles = ["--keyword=" + k for k in mots_cles(racine)]
    xgettext(sources(racine, DOSSIERS_CODE), ["--keyword"] + cles, sortie)
    connus = lit_pot(sortie)
    with open(sortie, "a", encoding="utf-8") as f:
        for chemin, n, t in textes_donnees(racine):
            if echappe(t) in connus:
                continue
            connus.add(echappe(t))
            f.write('\n#: %s:%d\nmsgid "%s"\nmsgstr ""\n' % (chemin, n, echappe(t)))


def ressemble_a_un_texte(t):
    """A literal that reads as words shown to the user (not a key, an identifier, a path or a format)."""
    if not re.search(r"[A-Za-zÀ-ÿ]{2,}", t):
        return False
    if re.fullmatch(r"\{[0-9A-Fa-f-]+\}", t):
        return False
    if re.search(r"\.(png|txt|ini|xml|html?|cpp|h|pdf|cfg|cfl|lng|bmp|ico|wav|avi|mp4|so|mo|po|svg|jpg|bsf|ec7|alt)\b"
                 r"|^[:/.]|://|\\\\|[a-z]+/$|^#[0-9A-Fa-f]{6}$|<[a-z/]|&[a-z]+;", t):
        return False
    if re.search(r"[{};]\s*$|:\s*[#a-z0-9(]+[^:]*;", t):
        return False  # style sheets and code
    if re.fullmatch(r"[A-Za-z0-9_%]+", t) and (re.search(r"[a-z][A-Z]|[_%0-9]", t) or t.islower() or t.isupper()):
        return False  # identifiers and keys
    if re.match(r"BLOC[- ]|<?[A-Z]+ [A-Z]+", t) or "gl_" in t:
        return False  # blocks of the document file
    if re.fullmatch(r"[a-z][a-z0-9_ -]*", t) or re.fullmatch(r"[A-Z0-9_ -]+", t.strip()):
        return False  # script words, block names
    return True


def oublis(racine):
    # The script hook's words and the factory's service console (its engineers' own words) are not
    # the users' texts.
    app = [s for s in sources(racine, ("app",))
           if not os.path.basename(s).startswith("script") and "/app/console/" not in s]
    with tempfile.TemporaryDirectory() as d:
        pot(racine, os.path.join(d, "marques.pot"))
        xgettext(app, ["--extract-all"], os.path.join(d, "tout.pot"))
        xgettext(app, ["--keyword"] + ["--keyword=" + k for k in NON_AFFICHES], os.path.join(d, "non.pot"))
        marques = lit_pot(os.path.join(d, "marques.pot"))
        tout = lit_pot(os.path.join(d, "tout.pot"))
        non = lit_pot(os.path.join(d, "non.pot"))
    with open(os.path.join(racine, "po", "hors-catalogue.txt"), encoding="utf-8") as f:
        permis = {l.rstrip("\n") for l in f if l.strip() and not l.startswith("# ")}
    reste = sorted(t for t in tout - marques - non - permis if ressemble_a_un_texte(t))
    for t in reste:
        print(t)
    return 1 if reste else 0


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "pot":
        pot(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "oublis":
        sys.exit(oublis(sys.argv[2]))
    else:
        sys.exit(__doc__)
