#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The framework's text toolbox. Texts are UTF-8 in and out; lengths, positions and widths count
// 16-bit characters (UTF-16 code units), so a Cyrillic letter counts as one. A character pair that
// encodes one symbol outside the 16-bit range is never cut in two.
//
// White space is the wide class: tab, line feed, vertical tab, form feed, carriage return and every
// Unicode space, line and paragraph separator. A word character is an ASCII letter, digit or "_"
// only. Case mapping covers ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic.
class StringUtils {
  public:
    // A text that may be null (std::nullopt). Where an operation says nothing about null, null
    // reads as the empty text.
    using Text = std::optional<std::string_view>;
    using Lines = std::vector<std::string>;

    // Text after / before the first or last occurrence of part; "" for null or when part is missing.
    static std::string afterFirst(Text text, std::string_view part);
    static std::string afterLast(Text text, std::string_view part);
    static std::string beforeFirst(Text text, std::string_view part);
    static std::string beforeLast(Text text, std::string_view part);
    // Text between the first start and the first end after it; "" when any of them is missing.
    static std::string between(Text text, std::string_view start, std::string_view end);

    // False for null.
    static bool beginsWith(Text text, std::string_view prefix);
    static bool endsWith(Text text, std::string_view suffix);
    static bool contains(Text text, std::string_view part);

    // Non-overlapping matches of part, taken as a pattern in which ] [ { } ( ) * + ? . and backslash
    // are literal while ^ $ | keep their meaning (anchors at the ends of the text, alternatives).
    // Time and memory grow linearly with the text and the pattern, whatever they hold.
    static int32_t countOf(Text text, std::string_view part, bool caseSensitive = true);
    // Text with every match of part (as for countOf) removed.
    static std::string remove(Text text, std::string_view part, bool caseSensitive = true);

    static bool isEmpty(Text text);
    static bool hasText(Text text);
    // Optional sign, digits with at most one decimal point ending in a digit, optional exponent.
    static bool isNumeric(Text text);

    static std::string trim(Text text);
    static std::string trimLeft(Text text);
    static std::string trimRight(Text text);
    // Trimmed, every run of white space made one blank.
    static std::string removeExtraWhitespace(Text text);

    // Pad put before (after) the text again and again while it is shorter than length; the result
    // may overshoot by part of a pad. An empty pad leaves the text as it is. A length above
    // kMaxPaddedLength pads to kMaxPaddedLength.
    static constexpr int32_t kMaxPaddedLength = 1 << 20;
    static std::string padLeft(Text text, std::string_view pad, int32_t length);
    static std::string padRight(Text text, std::string_view pad, int32_t length);

    // Without leading white space, the first character upper-cased when it is a word character;
    // with all, the first character and every character after a word boundary.
    static std::string capitalize(Text text, bool all = false);
    // Lower case, first word character upper-cased, then the first stand-alone "i" made "I".
    static std::string properCase(Text text);
    // Only the first word character changes case.
    static std::string swapCase(Text text);
    static std::string reverse(Text text);
    // The pieces between runs of white space in reverse order, joined with nothing between them.
    static std::string reverseWords(Text text);
    // Runs of word characters.
    static int32_t wordCount(Text text);
    // Between double quotes, with \ " CR LF escaped by a backslash (\\ \" \r \n).
    static std::string quote(Text text);
    // Without "<", optional "/", one or more characters other than ">", ">".
    static std::string stripTags(Text text);

    // Levenshtein distance; null counts as the empty text. Work is bounded by kMaxDistanceCells
    // table cells: the result is exact whenever the distance (after the common start and end are
    // set aside) is at most about kMaxDistanceCells / (2 x the shorter length); beyond that it is
    // an upper bound, at most the greater length.
    static constexpr size_t kMaxDistanceCells = size_t{1} << 24;
    static int32_t editDistance(Text source, Text target);
    // (1 - editDistance / greater length) x 100; 100 when both are empty.
    static double similarity(Text source, Text target);

    // Text of at most length - suffix length characters unchanged; else cut there, a partial word
    // dropped and suffix appended. A length below the suffix length cuts to nothing.
    static std::string truncate(Text text, int32_t length, std::string_view suffix = "...");
    // Blocks of at most length characters ending at the delimiter; a window without the delimiter
    // gives its truncated form and an empty text. Empty for null, for a text without the delimiter,
    // for an empty delimiter and for a length below 1.
    static Lines block(Text text, int32_t length, std::string_view delimiter = ".");
    // Word wrap into lines of at most width characters (the game log uses 44). Empty for null or
    // the empty text; a width below 1 wraps as 1.
    static Lines split(Text text, int32_t width);
};
