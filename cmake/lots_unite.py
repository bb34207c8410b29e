#!/usr/bin/env python3
"""Shares the files of a target into batches compiled as one (unity build).

Arguments: the largest batch, the source folder, a cache file, the path of the batch files without
their number and ".cpp", then the target's source files in order. Each batch is written (when it
changed) as a file that includes its members by paths relative to itself, so that the compiler cache
serves it to every work tree whose build folder sits at the same place. Two files go in the same batch only if no name one keeps to itself (anonymous namespace,
static, const at namespace scope, classes defined in the file) is kept by the other too: in one batch
they would clash, or a call would silently reach the other file's function. A kept name that no
header of the project holds, and that no macro turns into text, is renamed for its file in the batch
(a macro around its inclusion), so it no longer keeps the file apart.
"""
import re
import sys

MOTS = {
    'if', 'for', 'while', 'return', 'sizeof', 'operator', 'const', 'override', 'noexcept', 'constexpr',
    'static', 'inline', 'decltype', 'alignof', 'alignas', 'switch', 'catch', 'throw', 'new', 'delete',
    'template', 'typename', 'this', 'true', 'false', 'nullptr', 'default', 'int', 'bool', 'char',
    'double', 'float', 'long', 'short', 'unsigned', 'signed', 'void', 'auto', 'namespace', 'using',
    'struct', 'class', 'enum', 'union', 'typedef', 'extern', 'volatile', 'mutable', 'thread_local',
    'friend', 'virtual', 'explicit', 'public', 'private', 'protected', 'final', 'consteval',
    'constinit', 'requires', 'co_return', 'static_assert', 'TEST', 'TEST_F', 'TEST_P', 'TYPED_TEST',
    'INSTANTIATE_TEST_SUITE_P', 'TYPED_TEST_SUITE', 'Q_OBJECT', 'Q_DECLARE_METATYPE', 'Q_GADGET',
}


def chiffres(texte, i):
    """Whether the quote at i separates the digits of a number."""
    j = i
    while j > 0 and (texte[j - 1].isalnum() or texte[j - 1] in "'_."):
        j -= 1
    return texte[j:i][:1].isdigit() and i + 1 < len(texte) and texte[i + 1].isalnum()


# Where a comment, a string or a character may start.
DEBUTS = re.compile(r'//|/\*|R"|["\']')


def nettoie(texte):
    """Removes comments, strings and characters, keeping the lines."""
    sortie = []
    i, n = 0, len(texte)
    while i < n:
        m = DEBUTS.search(texte, i)
        if not m:
            sortie.append(texte[i:])
            break
        sortie.append(texte[i:m.start()])
        i = m.start()
        c = texte[i]
        if texte.startswith('//', i):
            j = texte.find('\n', i)
            i = n if j < 0 else j
        elif texte.startswith('/*', i):
            j = texte.find('*/', i + 2)
            sortie.append(' ' + '\n' * texte.count('\n', i, n if j < 0 else j))
            i = n if j < 0 else j + 2
        elif c == 'R':
            r = re.compile(r'R"([^(\s]*)\(').match(texte, i)
            if r and (i == 0 or not (texte[i - 1].isalnum() or texte[i - 1] == '_')):
                fin = texte.find(')' + r.group(1) + '"', i)
                i = n if fin < 0 else fin + len(r.group(1)) + 2
                sortie.append('""')
            else:
                sortie.append(c)
                i += 1
        elif c == "'" and chiffres(texte, i):
            # Digit separator ("700'000").
            i += 1
        else:
            j = i + 1
            while j < n and texte[j] != c and texte[j] != '\n':
                j += 2 if texte[j] == '\\' else 1
            sortie.append(c + c)
            i = j + 1
    return ''.join(sortie)


def fin_texte(morceaux, taille):
    """The last characters (up to taille) of a list of pieces of text."""
    fin = []
    for m in reversed(morceaux):
        fin.append(m)
        taille -= len(m)
        if taille <= 0:
            break
    return ''.join(reversed(fin))


def noms_declares(morceau, interne):
    """Names declared at namespace scope in a piece of text (braces of bodies already removed)."""
    noms = set()
    for m in re.finditer(r'\b(?:struct|class|enum(?:\s+class)?|union)\s+(\w+)\s*(?:final\s*)?[:{]', morceau):
        noms.add(m.group(1))
    for instruction in morceau.split(';'):
        # Attributes ("[[maybe_unused]]", "__attribute__((destructor))") say nothing of the name.
        instruction = re.sub(r'\[\[[^\]]*\]\]|\b__attribute__\s*\(\([^()]*(?:\([^()]*\)[^()]*)*\)\)', ' ', instruction).strip()
        if not instruction or instruction.startswith('#'):
            continue
        statique = re.match(r'(?:\[\[[^\]]*\]\]\s*)?(?:inline\s+)?static\b', instruction) is not None
        constante = re.search(r'\b(?:const|constexpr)\b', instruction.split('(')[0].split('=')[0]) is not None
        if not (interne or statique or constante):
            continue
        m = re.match(r'\s*using\s+(\w+)\s*=', instruction)
        if m:
            noms.add(m.group(1))
            continue
        if re.match(r'(?:using|template\s*<\s*>|(?:struct|class|enum|union|friend)\b)', instruction):
            continue
        # Declarator: the last name before "(", "=", "{", "[" or the end, out of template arguments.
        tete = re.split(r'[=({\[]', instruction, maxsplit=1)[0]
        tete = re.sub(r'<[^<>]*>', '', re.sub(r'<[^<>]*>', '', tete))
        m = re.search(r'(::\s*)?(~?[A-Za-z_]\w*)\s*$', tete)
        if m and not m.group(1) and m.group(2) not in MOTS:
            noms.add(m.group(2))
    return noms


def noms_internes(chemin, tous=False):
    """Names a file keeps to itself at namespace scope (every name it declares there with tous); None
    when it defines a macro."""
    with open(chemin, encoding='utf-8', errors='replace') as f:
        brut = f.read()
    texte = nettoie(brut)
    noms = set()
    macros = set(re.findall(r'^\s*#\s*define\s+(\w+)', texte, flags=re.M))
    if macros:
        return None
    # Walks the braces: namespace braces are transparent, any other brace hides its body.
    pile = []
    corps = anon = 0
    morceaux = {True: [], False: []}
    i = 0
    courant = []
    for m in re.finditer(r'[{}]', texte):
        if not corps:
            courant.append(texte[i:m.start()])
        i = m.end()
        if m.group() == '{':
            avant = fin_texte(courant, 200) if not corps else ''
            if not corps and re.search(r'(?:\bnamespace(?:\s+[\w:]+)?|extern\s*"")\s*$', avant):
                anonyme = re.search(r'\bnamespace\s*$', avant) is not None
                morceaux[anon > 0].append(''.join(courant))
                courant = []
                pile.append('anon' if anonyme else 'ns')
                anon += anonyme
            else:
                if not corps:
                    courant.append('{')
                pile.append('corps')
                corps += 1
        else:
            t = pile.pop() if pile else 'ns'
            corps -= t == 'corps'
            anon -= t == 'anon'
            if t != 'corps':
                morceaux[anon > 0 or t == 'anon'].append(''.join(courant))
                courant = []
            elif not corps:
                courant.append('};' if re.search(r'\b(?:struct|class|enum|union)\b[^;{}]*\{$', fin_texte(courant, 300)) else '}')
    if not corps:
        courant.append(texte[i:])
    morceaux[anon > 0].append(''.join(courant))
    for interne, liste in morceaux.items():
        for morceau in liste:
            # Classes defined here, seen before their bodies turn into semicolons.
            noms |= set(re.findall(r'\b(?:struct|class|enum(?:\s+class)?|union)\s+(\w+)\s*(?:final\s*)?(?::[^;{}]*)?\{', morceau))
            # A function body or initialiser ends the declaration like a semicolon.
            morceau = morceau.replace('{}', ';').replace('{', ';').replace('}', ';')
            noms |= noms_declares(morceau, interne or tous)
    return noms


# Macros that turn their arguments into text (test and suite names, type names, messages): a name
# given to them keeps its spelling.
MACROS_TEXTE = r'(?:TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P|TYPED_TEST_SUITE|TYPED_TEST_SUITE_P|' \
    r'REGISTER_TYPED_TEST_SUITE_P|INSTANTIATE_TEST_SUITE_P|INSTANTIATE_TYPED_TEST_SUITE_P|' \
    r'Q_DECLARE_METATYPE|Q_ENUM|Q_FLAG|Q_ENUM_NS|Q_FLAG_NS|Q_DECLARE_FLAGS|PIROX_ERREUR_TYPE|PIROX_IID)'


def noms_entetes(racine, cache):
    """Every name written in a header of the project (kept in the cache file while no header changes)."""
    import json
    import os
    entetes = []
    for dossier, sous, fichiers in os.walk(racine):
        sous[:] = [d for d in sous if not d.startswith('.') and not d.startswith('build')]
        entetes += [os.path.join(dossier, f) for f in fichiers if f.endswith(('.h', '.hpp', '.inc'))]
    entetes.sort()
    signature = [[e, os.stat(e).st_mtime_ns] for e in entetes]
    try:
        with open(cache, encoding='utf-8') as f:
            contenu = json.load(f)
        if contenu['signature'] == signature:
            return set(contenu['noms'])
    except (OSError, ValueError, KeyError):
        pass
    noms = set()
    for e in entetes:
        with open(e, encoding='utf-8', errors='replace') as f:
            noms |= set(re.findall(r'[A-Za-z_]\w*', nettoie(f.read())))
    try:
        os.makedirs(os.path.dirname(cache), exist_ok=True)
        with open(cache, 'w', encoding='utf-8') as f:
            json.dump({'signature': signature, 'noms': sorted(noms)}, f)
    except OSError:
        pass
    return noms


def noms_en_texte(texte):
    """Names given to a macro that writes them as text."""
    noms = set()
    for m in re.finditer(r'\b' + MACROS_TEXTE + r'\s*\(', texte):
        profondeur, i = 1, m.end()
        while i < len(texte) and profondeur:
            profondeur += {'(': 1, ')': -1}.get(texte[i], 0)
            i += 1
        noms |= set(re.findall(r'[A-Za-z_]\w*', texte[m.end():i]))
    return noms


def inclus(chemin, racine):
    """The project files a file includes ("..."), found beside it or from the source folder."""
    import os
    with open(chemin, encoding='utf-8', errors='replace') as f:
        texte = nettoie_garde_inclusions(f.read())
    trouves = []
    for nom in re.findall(r'^\s*#\s*include\s*"([^"]+)"', texte, flags=re.M):
        for base in (os.path.dirname(chemin), racine):
            entete = os.path.normpath(os.path.join(base, nom))
            if os.path.isfile(entete):
                trouves.append(entete)
                break
    return trouves


def nettoie_garde_inclusions(texte):
    """Comments removed, strings kept (an inclusion names its file in one)."""
    texte = re.sub(r'/\*.*?\*/', ' ', texte, flags=re.S)
    return re.sub(r'//[^\n]*', '', texte)


def mots_inclus(chemin, racine, memo, encours):
    """Names declared by the project headers a file includes, directly or through other headers (memo:
    a header's names with those of the headers it includes)."""
    mots = set()
    for entete in inclus(chemin, racine):
        if entete in encours:
            continue
        if entete not in memo:
            encours.add(entete)
            # The names it declares at namespace scope, functions and variables with external linkage
            # too (every name when it defines a macro).
            propres = noms_internes(entete, tous=True)
            if propres is None:
                with open(entete, encoding='utf-8', errors='replace') as f:
                    propres = set(re.findall(r'[A-Za-z_]\w*', nettoie(f.read())))
            memo[entete] = propres | mots_inclus(entete, racine, memo, encours)
            encours.discard(entete)
        mots |= memo[entete]
    return mots


def main(taille, racine, cache, sortie, fichiers):
    """Writes the batches and prints "<batch file> <file>" for the files compiled in them: a file goes
    in the first batch with room that keeps none of its names; a file that defines a macro is compiled
    alone (not printed)."""
    entetes = None
    memo_entetes = {}
    lots = []
    for chemin in fichiers:
        try:
            noms = noms_internes(chemin)
            with open(chemin, encoding='utf-8', errors='replace') as f:
                texte = nettoie(f.read())
            employes = set(re.findall(r'[A-Za-z_]\w*', texte))
            # A name kept by one file clashes with a header of the other declaring it too.
            avec_entetes = employes | mots_inclus(chemin, racine, memo_entetes, {chemin})
        except OSError:
            noms = None
        if noms is None:
            continue
        renommes = set()
        if noms and 'Q_OBJECT' not in employes and 'Q_GADGET' not in employes:
            if entetes is None:
                entetes = noms_entetes(racine, cache)
            # A name also reached through a scope or an object ("std::numbers::pi", "x.Tr") is
            # someone else's too.
            qualifies = set(re.findall(r'(?:::|\.|->)\s*([A-Za-z_]\w*)', texte))
            # A name written like a macro's ("PIROX_X") is never renamed.
            # Nor a reserved one ("__attribute__").
            renommes = {n for n in noms if n not in entetes and not n.startswith('__') and
                        not re.fullmatch(r'[A-Z][A-Z0-9]*_[A-Z0-9_]*', n)}
            renommes -= noms_en_texte(texte) | qualifies
        gardes = noms - renommes
        # A using-directive reaches the files after it in the batch: a file with some goes after the
        # files without, beside files with the same ones only.
        directives = frozenset(re.findall(r'^using\s+namespace\s+([\w:]+)\s*;', texte, flags=re.M))
        # A name kept by one file must not even appear in another: a call there could reach it.
        for numero, (membres, pris, vus, cle) in enumerate(lots):
            if (len(membres) < taille and not gardes & vus and not avec_entetes & pris and
                    (not directives or cle[0] is None or cle[0] == directives)):
                break
        else:
            numero = len(lots)
            lots.append(([], set(), set(), [None]))
        membres, pris, vus, cle = lots[numero]
        membres.append((chemin, sorted(renommes), bool(directives)))
        if directives:
            cle[0] = directives
        pris |= gardes
        vus |= avec_entetes
    import os
    for numero, (membres, _, _, _) in enumerate(lots):
        if len(membres) < 2:
            continue
        membres = [(c, r) for c, r, d in membres if not d] + [(c, r) for c, r, d in membres if d]
        lot = f'{sortie}_{numero}.cpp'
        lignes = ['// Files compiled as one (generated by the build).']
        if any(renommes for _, renommes in membres):
            # The library headers first, so that no renaming below reaches them.
            systeme = []
            for chemin, _ in membres:
                with open(chemin, encoding='utf-8', errors='replace') as f:
                    profondeur = 0
                    en_c = False
                    for ligne in nettoie(f.read()).splitlines():
                        if re.match(r'\s*#\s*if', ligne):
                            profondeur += 1
                        elif re.match(r'\s*#\s*endif', ligne):
                            profondeur -= 1
                        elif re.match(r'\s*extern\s*""\s*\{\s*$', ligne):
                            en_c = True
                        elif en_c and re.match(r'\s*\}', ligne):
                            en_c = False
                        m = re.match(r'\s*#\s*include\s*(<[^>]+>)', ligne)
                        # Out of any condition only, C headers kept in their extern "C" block.
                        entete = (m.group(1), en_c) if m else None
                        if m and profondeur == 0 and entete not in systeme:
                            systeme.append(entete)
            lignes += [f'extern "C" {{\n#include {e}\n}}' if c else f'#include {e}' for e, c in systeme]
        for rang, (chemin, renommes) in enumerate(membres):
            lignes += [f'#define {n} {n}_unite{rang}' for n in renommes]
            lignes.append(f'#include "{os.path.relpath(chemin, os.path.dirname(lot))}"')
            lignes += [f'#undef {n}' for n in renommes]
        contenu = '\n'.join(lignes) + '\n'
        try:
            with open(lot, encoding='utf-8') as f:
                ancien = f.read()
        except OSError:
            ancien = None
        if ancien != contenu:
            os.makedirs(os.path.dirname(lot), exist_ok=True)
            with open(lot, 'w', encoding='utf-8') as f:
                f.write(contenu)
        for chemin, _ in membres:
            print(f'{lot} {chemin}')


if __name__ == '__main__':
    main(int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
