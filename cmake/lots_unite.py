#!/usr/bin/env python3
"""Shares the files of a target into batches compiled as one (unity build).

Arguments: the largest batch, then the target's source files in order. Two files go in the same batch
only if no name one keeps to itself (anonymous namespace, static, const at namespace scope, classes
defined in the file) is kept by the other too: in one batch they would clash, or a call would silently
reach the other file's function.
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


def nettoie(texte):
    """Removes comments, strings and characters, keeping the lines."""
    sortie = []
    i, n = 0, len(texte)
    while i < n:
        c = texte[i]
        if texte.startswith('//', i):
            j = texte.find('\n', i)
            i = n if j < 0 else j
        elif texte.startswith('/*', i):
            j = texte.find('*/', i + 2)
            sortie.append(' ' + '\n' * texte.count('\n', i, n if j < 0 else j))
            i = n if j < 0 else j + 2
        elif c == 'R' and texte.startswith('R"', i) and (i == 0 or not (texte[i - 1].isalnum() or texte[i - 1] == '_')):
            m = re.match(r'R"([^(\s]*)\(', texte[i:])
            if m:
                fin = texte.find(')' + m.group(1) + '"', i)
                i = n if fin < 0 else fin + len(m.group(1)) + 2
                sortie.append('""')
            else:
                sortie.append(c)
                i += 1
        elif c in '"\'':
            j = i + 1
            while j < n and texte[j] != c and texte[j] != '\n':
                j += 2 if texte[j] == '\\' else 1
            sortie.append(c + c)
            i = j + 1
        else:
            sortie.append(c)
            i += 1
    return ''.join(sortie)


def noms_declares(morceau, interne):
    """Names declared at namespace scope in a piece of text (braces of bodies already removed)."""
    noms = set()
    for m in re.finditer(r'\b(?:struct|class|enum(?:\s+class)?|union)\s+(\w+)\s*(?:final\s*)?[:{]', morceau):
        noms.add(m.group(1))
    for instruction in morceau.split(';'):
        instruction = instruction.strip()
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
        if m and not m.group(1) and m.group(2) not in MOTS and not m.group(2).isupper():
            noms.add(m.group(2))
    return noms


def noms_internes(chemin):
    with open(chemin, encoding='utf-8', errors='replace') as f:
        brut = f.read()
    texte = nettoie(brut)
    noms = set()
    macros = set(re.findall(r'^\s*#\s*define\s+(\w+)', texte, flags=re.M))
    if macros:
        return None
    # Walks the braces: namespace braces are transparent, any other brace hides its body.
    pile = []
    morceaux = {True: [], False: []}
    i, n = 0, len(texte)
    courant = []
    while i < n:
        c = texte[i]
        if c == '{':
            avant = ''.join(courant[-200:]) if not any(t == 'corps' for t in pile) else ''
            if not any(t == 'corps' for t in pile) and re.search(r'(?:\bnamespace(?:\s+[\w:]+)?|extern\s*"")\s*$', avant):
                anonyme = re.search(r'\bnamespace\s*$', avant) is not None
                morceaux[any(t == 'anon' for t in pile)].append(''.join(courant))
                courant = []
                pile.append('anon' if anonyme else 'ns')
            else:
                if not any(t == 'corps' for t in pile):
                    courant.append('{')
                pile.append('corps')
        elif c == '}':
            t = pile.pop() if pile else 'ns'
            if t != 'corps':
                morceaux[any(t2 == 'anon' for t2 in pile) or t == 'anon'].append(''.join(courant))
                courant = []
            elif not any(t2 == 'corps' for t2 in pile):
                courant.append('};' if re.search(r'\b(?:struct|class|enum|union)\b[^;{}]*\{$', ''.join(courant[-300:])) else '}')
        elif not any(t == 'corps' for t in pile):
            courant.append(c)
        i += 1
    morceaux[any(t == 'anon' for t in pile)].append(''.join(courant))
    for interne, liste in morceaux.items():
        for morceau in liste:
            # A function body or initialiser ends the declaration like a semicolon.
            morceau = morceau.replace('{}', ';').replace('{', ';').replace('}', ';')
            noms |= noms_declares(morceau, interne)
    return noms


def main(taille, fichiers):
    """Prints "<batch> <file>" for the files compiled in batches: a file goes in the first batch with
    room that keeps none of its names; a file that defines a macro is compiled alone (not printed)."""
    lots = []
    for chemin in fichiers:
        try:
            noms = noms_internes(chemin)
            with open(chemin, encoding='utf-8', errors='replace') as f:
                employes = set(re.findall(r'[A-Za-z_]\w*', nettoie(f.read())))
        except OSError:
            noms = None
        if noms is None:
            continue
        # A name kept by one file must not even appear in another: a call there could reach it.
        for numero, (membres, pris, vus) in enumerate(lots):
            if len(membres) < taille and not noms & vus and not employes & pris:
                break
        else:
            numero = len(lots)
            lots.append(([], set(), set()))
        membres, pris, vus = lots[numero]
        membres.append(chemin)
        pris |= noms
        vus |= employes
    for numero, (membres, _, _) in enumerate(lots):
        if len(membres) > 1:
            for chemin in membres:
                print(numero, chemin)


if __name__ == '__main__':
    main(int(sys.argv[1]), sys.argv[2:])
