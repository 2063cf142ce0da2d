// Where a board's bytes came from, as the programming log knows it. The
// image names no radio (it holds only whether the model number begins
// with P), so a board read back takes its product from the run that wrote
// those very bytes to it, and, while that run's document still makes them,
// its site names and password too.
#pragma once

#include "document/records.h"
#include "programming/image.h"
#include "programminglog/programminglog.h"
#include "readback/imagedecoder.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct BoardOrigin {
    LogEntry Run;            // the last run that wrote these bytes to the board
    std::string ProductName; // document texts
    std::string ModelNumber;
    // The run's document, when it still exists and still makes the image.
    std::unique_ptr<TBoardData> Document;
};

// The origin of `image` on the board with `esn` (any board when empty):
// the last successful run of the log that wrote an image of the same
// SHA-256, with the product of the last such run that names one. Nothing
// when the log holds no such run or cannot be read.
std::optional<BoardOrigin> FindBoardOrigin(ProgrammingLog& log, const TOptionImage& image,
                                           const std::string& esn);

// "programmed from FILE on DATE, COM2", for people (UTF-8).
std::string DescribeOrigin(const LogEntry& run);

// Gives a decoded board the origin's product and, from its document, the
// site names and the password; its findings say so in place of what the
// image does not carry.
void TakeOrigin(DecodedImage& decoded, const BoardOrigin& origin);

// Whether a radio of `modelNumber` (a document text) makes the image's model
// bit: the bit is set for a model number that begins with P.
bool ModelFitsImage(std::string_view modelNumber, const TOptionImage& image);

// Gives a decoded board the product the technician named.
void TakeProduct(DecodedImage& decoded, const std::string& productName,
                 const std::string& modelNumber);

// What a board holds, as DescribeBoardContent says it, with the product
// and where the bytes came from when the log knows.
std::vector<std::string> DescribeBoard(const TOptionImage& image,
                                       const std::optional<BoardOrigin>& origin);
