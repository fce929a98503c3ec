#!/usr/bin/python3
"""The spell checker's English word list from a system word list (Debian wamerican): one word
a line, lower case, at least two characters, each once, in the source's order.

Usage: make_word_list.py SOURCE OUTPUT [OUTPUT...]
"""
import os
import sys


def main():
    source, outputs = sys.argv[1], sys.argv[2:]
    seen = set()
    words = []
    with open(source, encoding='utf-8', errors='replace') as f:
        for line in f:
            word = line.strip().lower()
            if len(word) < 2 or word in seen:
                continue
            seen.add(word)
            words.append(word)
    text = '\n'.join(words) + '\n'
    for out in outputs:
        os.makedirs(os.path.dirname(out), exist_ok=True)
        with open(out, 'w', encoding='utf-8') as f:
            f.write(text)


if __name__ == '__main__':
    main()
