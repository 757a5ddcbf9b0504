/* photo-file.js - what the page reads in a photo file itself, before the
   browser decodes it: the picture's size from its header, and a copy the
   browser decodes as stored.

   The size is what the file's header says (PNG IHDR, JPEG SOFn, GIF
   logical screen, WebP VP8 / VP8L / VP8X), so a picture too large for the
   importer is refused before any pixel memory is taken.  The orientation
   is the importer's to apply (photo_orientation, as the native importer
   reads it), so the browser must not turn the picture first; Chromium
   turns it whatever createImageBitmap's imageOrientation says, so the copy
   it decodes has its orientation records renamed out of its sight. */
'use strict';

const PhotoFile = (() => {
  const be16 = (b, at) => (b[at] << 8) | b[at + 1];
  const le16 = (b, at) => b[at] | (b[at + 1] << 8);
  const be32 = (b, at) => ((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]) >>> 0;
  const le24 = (b, at) => b[at] | (b[at + 1] << 8) | (b[at + 2] << 16);
  const le32 = (b, at) => (le24(b, at) | (b[at + 3] << 24)) >>> 0;
  const tag = (b, at) => String.fromCharCode(b[at], b[at + 1], b[at + 2], b[at + 3]);
  const has = (b, text, at = 0) => at + text.length <= b.length &&
    [...text].every((c, i) => b[at + i] === c.charCodeAt(0));

  function isPng(b) { return b.length >= 8 && b[0] === 0x89 && has(b, 'PNG\r\n\x1a\n', 1); }
  function isJpeg(b) { return b.length >= 3 && b[0] === 0xff && b[1] === 0xd8 && b[2] === 0xff; }
  function isGif(b) { return has(b, 'GIF87a') || has(b, 'GIF89a'); }
  function isWebp(b) { return has(b, 'RIFF') && has(b, 'WEBP', 8); }

  /* Each marker segment before the first scan, as a JPEG decoder finds
     them: { marker, at (its contents), length (of the contents) }. */
  function* jpegSegments(b) {
    let at = 2;
    for (;;) {
      /* Bytes up to an 0xFF are skipped, and so are fill bytes; FF 00 is no marker. */
      for (;;) {
        while (at < b.length && b[at] !== 0xff) ++at;
        while (at < b.length && b[at] === 0xff) ++at;
        if (at >= b.length) return;
        if (b[at] !== 0) break;
        ++at;
      }
      const marker = b[at++];
      if (marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;
      if (marker === 0xd9 || marker === 0xda || at + 2 > b.length) return;
      const length = be16(b, at);
      if (length < 2 || at + length > b.length) return;
      yield { marker, at: at + 2, length: length - 2 };
      at += length;
    }
  }

  /* Each chunk of a PNG: { type, at (of its length field), length }. */
  function* pngChunks(b) {
    for (let at = 8; at + 12 <= b.length;) {
      const length = be32(b, at);
      if (length > b.length - at - 12) return;
      yield { type: tag(b, at + 4), at, length };
      at += 12 + length;
    }
  }

  /* Each chunk of a WebP file after its RIFF header: { type, at (of its
     contents), length }. */
  function* webpChunks(b) {
    for (let at = 12; at + 8 <= b.length;) {
      const length = le32(b, at + 4);
      if (length > b.length - at - 8) return;
      yield { type: tag(b, at), at: at + 8, length };
      at += 8 + length + (length & 1);
    }
  }

  const jpegFrames = new Set([0xc0, 0xc1, 0xc2, 0xc3, 0xc5, 0xc6, 0xc7, 0xc9, 0xca, 0xcb, 0xcd, 0xce, 0xcf]);

  /* { width, height } as the file's header states them (before any turn),
     or null when it states none the page can read; the decoder then says
     what is wrong. */
  function storedSize(b) {
    let size = null;
    if (isPng(b) && b.length >= 24 && tag(b, 12) === 'IHDR') {
      size = { width: be32(b, 16), height: be32(b, 20) };
    } else if (isJpeg(b)) {
      for (const s of jpegSegments(b)) {
        if (jpegFrames.has(s.marker) && s.length >= 5) {
          size = { width: be16(b, s.at + 3), height: be16(b, s.at + 1) };
          break;
        }
      }
    } else if (isGif(b) && b.length >= 10) {
      size = { width: le16(b, 6), height: le16(b, 8) };
    } else if (isWebp(b) && b.length >= 30) {
      const kind = tag(b, 12);
      if (kind === 'VP8 ' && b[23] === 0x9d && b[24] === 0x01 && b[25] === 0x2a) {
        size = { width: le16(b, 26) & 0x3fff, height: le16(b, 28) & 0x3fff };
      } else if (kind === 'VP8L' && b[20] === 0x2f) {
        const bits = le32(b, 21);
        size = { width: (bits & 0x3fff) + 1, height: ((bits >>> 14) & 0x3fff) + 1 };
      } else if (kind === 'VP8X') {
        size = { width: le24(b, 24) + 1, height: le24(b, 27) + 1 };
      }
    }
    return size && size.width > 0 && size.height > 0 ? size : null;
  }

  const crcTable = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      table[n] = c >>> 0;
    }
    return table;
  })();

  function crc32(b, from, to) {
    let c = 0xffffffff;
    for (let i = from; i < to; ++i) c = crcTable[(c ^ b[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  function rename(b, at, name) {
    for (let i = 0; i < 4; ++i) b[at + i] = name.charCodeAt(i);
  }

  /* The file's bytes with every orientation record a browser reads (a
     JPEG's APP1 "Exif" blocks, a PNG's eXIf chunk, a WebP's EXIF chunk)
     renamed to something no decoder knows; the pixels are untouched.  The
     same array when there is none, else a copy. */
  function withoutOrientation(bytes) {
    let b = bytes;
    const copy = () => { if (b === bytes) b = bytes.slice(); return b; };
    if (isJpeg(bytes)) {
      for (const s of jpegSegments(bytes))
        if (s.marker === 0xe1 && s.length >= 4 && has(bytes, 'Exif', s.at)) rename(copy(), s.at, 'Xxif');
    } else if (isPng(bytes)) {
      for (const c of pngChunks(bytes)) {
        if (c.type !== 'eXIf') continue;
        /* A private ancillary chunk of no meaning, with its check value made again. */
        rename(copy(), c.at + 4, 'exIf');
        const end = c.at + 8 + c.length;
        const crc = crc32(b, c.at + 4, end);
        b[end] = crc >>> 24; b[end + 1] = (crc >>> 16) & 0xff; b[end + 2] = (crc >>> 8) & 0xff; b[end + 3] = crc & 0xff;
      }
    } else if (isWebp(bytes)) {
      for (const c of webpChunks(bytes)) {
        if (c.type === 'EXIF') rename(copy(), c.at - 8, 'EXIX');
        /* The extended header's flag for the metadata goes too. */
        if (c.type === 'VP8X' && c.length >= 1 && bytes[c.at] & 0x08) copy()[c.at] &= ~0x08;
      }
    }
    return b;
  }

  return { storedSize, withoutOrientation, isPhoto: (b) => isPng(b) || isJpeg(b) || isGif(b) || isWebp(b) };
})();
