#!/usr/bin/env python3
"""Rejects a lambda that captures by value written inside a co_await expression, and a
conditional argument one of whose branches makes a new value.

GCC 12 destroys such a lambda twice when it is turned into the awaited call's function
parameter (a std::function, say), which frees its captures twice. Name the function first and
pass the name. Reference captures and `this` are plain pointers and come to no harm. A value
made by `cond ? a : QString()` and passed by value is destroyed twice the same way; a choice
between two named objects makes no new value and is let through.

Usage: check_coroutine_arguments.py <folder>...   (exits 1 and lists each place)
"""
import os
import re
import sys

SAFE_CAPTURE = re.compile(r'^(&\s*[A-Za-z_]\w*(\s*=.*)?|&|this)$')


def strip_comments(text):
    text = re.sub(r'/\*.*?\*/', lambda m: re.sub(r'[^\n]', ' ', m.group(0)), text, flags=re.S)
    return re.sub(r'//[^\n]*', lambda m: ' ' * len(m.group(0)), text)


def split_captures(text):
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in '([{<':
            depth += 1
        elif c in ')]}>':
            depth -= 1
        elif c == ',' and depth == 0:
            parts.append(text[start:i].strip())
            start = i + 1
    tail = text[start:].strip()
    if tail:
        parts.append(tail)
    return parts


def awaited_expressions(text):
    for m in re.finditer(r'\bco_await\b', text):
        depth, j = 0, m.end()
        while j < len(text):
            c = text[j]
            if c in '([{':
                depth += 1
            elif c in ')]}':
                depth -= 1
                if depth < 0:
                    break
            elif c == ';' and depth == 0:
                break
            j += 1
        yield m.start(), text[m.end():j]


def lambdas(expression):
    for m in re.finditer(r'\[', expression):
        k = m.start()
        before = expression[:k].rstrip()
        if before and (before[-1].isalnum() or before[-1] in ')]_'):
            continue  # a subscript
        depth, end = 0, k
        while end < len(expression):
            if expression[end] == '[':
                depth += 1
            elif expression[end] == ']':
                depth -= 1
                if depth == 0:
                    break
            end += 1
        after = expression[end + 1:].lstrip()
        if after.startswith(('(', '{', 'mutable', '->')):
            yield expression[k + 1:end]


def strip_literals(text):
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    return re.sub(r"'(\\.|[^'\\\n])'", "''", text)


def branch_end(expression, start, stops):
    """Where a conditional's branch starting at `start` ends: at a stop character outside
    brackets, or where its enclosing bracket closes."""
    depth, j = 0, start
    while j < len(expression):
        c = expression[j]
        if c in '([{':
            depth += 1
        elif c in ')]}':
            if depth == 0:
                break
            depth -= 1
        elif depth == 0 and c in stops:
            if c != ':' or (expression[j:j + 2] != '::' and expression[j - 1:j + 1] != '::'):
                break
        j += 1
    return j


def conditional_arguments(expression):
    """Conditionals inside the awaited call's arguments with a branch that makes a value."""
    depth = 0
    for i, c in enumerate(expression):
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
        elif c == '?' and depth > 0:
            middle = branch_end(expression, i + 1, ':')
            if middle >= len(expression) or expression[middle] != ':':
                continue
            other = branch_end(expression, middle + 1, ',;?')
            branches = (expression[i + 1:middle], expression[middle + 1:other])
            if any(re.search(r'[({]', b) for b in branches):
                yield ' : '.join(' '.join(b.split()) for b in branches)


def problems(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        text = strip_literals(strip_comments(f.read()))
    for start, expression in awaited_expressions(text):
        line = text.count('\n', 0, start) + 1
        for captures in lambdas(expression):
            unsafe = [c for c in split_captures(captures) if not SAFE_CAPTURE.match(c)]
            if unsafe:
                yield line, f'a lambda capturing {", ".join(unsafe)} by value inside a co_await; ' \
                            'name the function before awaiting the call'
        for branches in conditional_arguments(expression):
            yield line, f'a conditional argument ({branches}) inside a co_await makes a value that is ' \
                        'destroyed twice; name it before awaiting the call'


def main(folders):
    found = 0
    for folder in folders:
        for root, dirs, files in os.walk(folder):
            dirs[:] = [d for d in dirs if d not in ('build', '.git')]
            for name in sorted(files):
                if not name.endswith(('.cpp', '.h')):
                    continue
                path = os.path.join(root, name)
                for line, what in problems(path):
                    print(f'{path}:{line}: {what}')
                    found += 1
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
