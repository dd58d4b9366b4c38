#pragma once

#include <span>
#include <string>
#include <vector>

#include "lang/TextMap.h"

class CDialogEx;

// Where a window puts a range of texts of its table: on the window's title, on
// consecutive controls, at the end of a list, or into one string.
struct TextRange {
    enum class Target { Title, Controls, List, Text };

    int first;
    int last;
    Target target;
    int firstControl = 0;                         // Controls: the control of text `first`
    std::vector<std::u16string>* list = nullptr;  // List
    std::u16string* text = nullptr;               // Text; Title: also kept here when set

    static TextRange Title(int index, std::u16string* copy = nullptr);
    static TextRange Controls(int first, int last, int firstControl);
    static TextRange List(int first, int last, std::vector<std::u16string>& list);
    static TextRange Text(int index, std::u16string& text);
};

// Entry index of a list filled by PlaceTexts. A list that the language left
// shorter is an improper argument: ImproperArgument stops the handler.
const std::u16string& ListEntry(const std::vector<std::u16string>& list, size_t index);

// Walks the table in index order and puts each text that a range holds where the
// range says, converted from the ANSI code page; texts outside every range are left out.
void PlaceTexts(CDialogEx& dialog, const TextMap& texts, std::span<const TextRange> ranges);
