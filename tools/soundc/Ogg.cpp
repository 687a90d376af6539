/*
 * Turns mono float samples into the bytes of an Ogg Vorbis stream in memory. Samples go through
 * libvorbis in chunks, the blocks it yields become packets, libogg gathers packets into pages, and
 * each finished page is appended to the output. Three header packets must come before the audio,
 * and a write of zero samples closes the stream.
 */
#include "Ogg.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <vorbis/vorbisenc.h>

#include "Synth.h"

namespace soundc {

std::vector<uint8_t> encodeVorbis(const std::vector<float>& loopOrSound, double quality, uint32_t serial, bool loop,
                                  std::string* error) {
  std::vector<uint8_t> out;
  if (loopOrSound.empty()) {
    if (error) *error = "nothing to encode";
    return out;
  }
  std::vector<float> samples;
  const size_t n = loopOrSound.size();
  if (loop) {
    samples.reserve(n + 2 * LEAD);
    // Also works for a loop shorter than LEAD: with n = 3000, LEAD % n is 1096, so copying starts
    // at 1904, goes round, and ends on the last sample, 2999.
    for (size_t i = 0; i < LEAD; ++i) samples.push_back(loopOrSound[(n - LEAD % n + i) % n]);
    samples.insert(samples.end(), loopOrSound.begin(), loopOrSound.end());
    for (size_t i = 0; i < LEAD; ++i) samples.push_back(loopOrSound[i % n]);
  } else {
    samples = loopOrSound;
  }
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, RATE, float(quality)) != 0) {
    vorbis_info_clear(&vi);
    if (error) *error = "the Vorbis encoder refuses quality " + std::to_string(quality);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "soundc");
  if (loop) {
    vorbis_comment_add_tag(&vc, "LOOPSTART", std::to_string(LEAD).c_str());
    vorbis_comment_add_tag(&vc, "LOOPLENGTH", std::to_string(n).c_str());
  }
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, int(serial));

  ogg_page og;
  auto put = [&](const ogg_page& p) {
    out.insert(out.end(), p.header, p.header + p.header_len);
    out.insert(out.end(), p.body, p.body + p.body_len);
  };
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  // The headers end a page of their own, so audio starts on a fresh page.
  while (ogg_stream_flush(&os, &og)) put(og);

  constexpr size_t CHUNK = 4096;
  bool ended = false;
  // Once the samples run out, k is 0 and the empty write tells the encoder to finish. That round
  // has to produce the page with the end flag, or the output is dropped.
  for (size_t at = 0; !ended;) {
    const size_t k = std::min(CHUNK, samples.size() - at);
    if (k > 0) {
      float** buf = vorbis_analysis_buffer(&vd, int(k));
      std::memcpy(buf[0], samples.data() + at, k * sizeof(float));
      vorbis_analysis_wrote(&vd, int(k));
      at += k;
    } else {
      vorbis_analysis_wrote(&vd, 0);  // the end of the stream
    }
    // Drained after every write; the encoder looks ahead, so a chunk may yield no block yet.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) {
          put(og);
          if (ogg_page_eos(&og)) ended = true;
        }
      }
    }
    // pageout gives only pages it considers full, so the remainder is forced out here.
    if (k == 0 && !ended) {
      while (ogg_stream_flush(&os, &og)) {
        put(og);
        if (ogg_page_eos(&og)) ended = true;
      }
      if (!ended) {
        if (error) *error = "the Vorbis encoder did not end its stream";
        out.clear();
        break;
      }
    }
  }
  // Also reached after a failed ending. vi goes last, because the encoder state refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace soundc
