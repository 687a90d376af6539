#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct stb_vorbis;

namespace rt {

// Checks that `bytes` is a whole Ogg stream: every page starts with its capture pattern, its
// lengths stay inside the file, its checksum matches, and pages run to the very end. A damaged or
// cut file is refused here, before the decoder reads a byte of it. False with a reason.
bool checkOggPages(const uint8_t* bytes, size_t size, std::string* error);

// Checks the three Vorbis headers of a stream that passed checkOggPages: the identification
// header's fields, every length of the comment header against what is left of its packet, and the
// setup header walked to its framing bit with every count and index inside its bounds. The decoder
// trusts these lengths, so nothing it is given has one that lies. False with a reason.
bool checkVorbisHeaders(const uint8_t* bytes, size_t size, std::string* error);

// One Ogg Vorbis decoder over bytes that stay put while it lives (a tune held compressed).
// A file may name a loop inside it with the comments LOOPSTART and LOOPLENGTH (in samples): then
// only that stretch is played, and the samples around it are there so the encoder saw the loop as
// a ring (its start and end then decode without an edge, so the seam does not click).
// open() runs on the game thread (it allocates the decoder's memory, one block); read() and
// rewind() allocate nothing and take no lock, so the audio thread can call them.
class VorbisStream {
 public:
  VorbisStream() = default;
  ~VorbisStream();
  VorbisStream(const VorbisStream&) = delete;
  VorbisStream& operator=(const VorbisStream&) = delete;

  // Opens the stream: checks the pages, reads the headers; mono or stereo at 44.1 kHz only.
  bool open(const uint8_t* bytes, size_t size, std::string* error);
  // Fills up to `n` mono samples (stereo is folded); 0 at the end of the loop (or the stream) or
  // on a fault (then failed() is true and the stream stays silent).
  int read(float* out, int n);
  // Back to the loop's first sample. False on a fault. `seamless`: the stream has just played to
  // the loop's end and goes round: the first SEAM samples blend from what the file holds past the
  // loop's end into the loop's start again, since lossy coding leaves the two ends a little apart.
  bool rewind(bool seamless = false);
  static constexpr int SEAM = 1024;
  bool failed() const { return failed_; }
  // Frames played from the start to the end: the loop's, else the whole stream's.
  size_t frames() const { return frames_; }
  // Bytes the decoder holds beside the file (its tables and buffers, all in one block).
  size_t decoderBytes() const { return arenaBytes_; }

 private:
  stb_vorbis* v_ = nullptr;
  int channels_ = 0;
  float** frame_ = nullptr;
  int next();  // decodes the next frame; its length, 0 at the end or on a fault
  int frameLen_ = 0, framePos_ = 0;
  size_t frames_ = 0;
  size_t lead_ = 0;    // samples before the loop
  size_t played_ = 0;  // samples given out since the loop's start
  size_t total_ = 0;   // samples in the stream
  std::unique_ptr<float[]> seam_;  // the samples past the loop's end, while blending into its start
  int seamLen_ = 0, seamPos_ = 0;
  int decode(float* out, int n);  // up to n samples from where the decoder is
  std::unique_ptr<char[]> arena_;
  size_t arenaBytes_ = 0;
  bool failed_ = false;
};

// Decodes a whole Ogg Vorbis file to mono samples (tests and tools). False with a reason.
bool decodeVorbis(const uint8_t* bytes, size_t size, std::vector<float>& out, std::string* error);

}  // namespace rt
