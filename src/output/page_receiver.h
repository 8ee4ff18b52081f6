#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "net/answer_head.h"
#include "platform/block_receiver.h"
#include "platform/error_record.h"

namespace vok::output {

class PageStream;

// What one page reception needs besides the connection.
struct PageRequest {
  std::string file_name;        // the page file, created new (a name taken by anything fails)
  int timeout_ms = 0;           // the run's page timeout, for every receive
  std::string url;              // the link as extracted
  std::string byte_limit_text;  // the "Bytes per page" text as it stands now
  int link_placement = 1;       // 0: top link written at creation
  // The placement once the page is complete (1: the link back is added at
  // the bottom); link_placement when not given.
  std::function<int()> link_placement_now;
  // The answer's head as the fetch read it (net::ReadAnswerHead); none when
  // it never ended.
  std::optional<net::AnswerHead> head;
  // A modern answer: the body begins after the head's size bytes and its
  // codings are undone (PageBody). A classic one is cut where the page
  // files have always cut it and stored as it came.
  bool modern = false;
  // False for a page that is not HTML: it gets no link back.
  bool link_back = true;
};

// Streams one response from connection into its page file: writes the top
// link line when placed at the top, drops the head (HeadCut), writes the
// body byte for byte as it came (a modern answer's with its transfer and
// content codings undone), and stops at the byte allowance, which counts
// the body's own bytes; then adds the link back at the bottom when placed
// there (a failure to write that line alone does not fail the page). Holds
// at most one block, one step of decoded body and 128 KB of page not yet
// handed to the system at a time, and hands what it holds to the system
// before every receive that has to wait. On success closes the file and the
// connection and returns true.
//
// A page that does not come whole fails: the connection ends before the
// Content-Length its head announced (net::CutShortText), its chunked
// body or its compressed stream is cut off or broken, a receive fails, is
// cancelled or times out, a write fails. Then the file is closed and
// removed, so that no part of a page passes for the page and its number is
// free again; the connection is left to the caller and the reason is in
// *last_error.
//
// made, when given, is the page's stream, its file made already
// (PageStream::Create) while the answer's head was on its way.
bool ReceivePageToFile(platform::BlockReceiver& connection, const PageRequest& request,
                       platform::ErrorRecord* last_error, PageStream* made = nullptr);

}  // namespace vok::output
