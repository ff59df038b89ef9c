// Reads the PNG files a browser's screenshot gives (8-bit RGB or RGBA, not interlaced), with
// node's own zlib: the tests need no image package.
'use strict';
const zlib = require('zlib');

class PNG {
  static read(bytes) {
    const buf = Buffer.from(bytes);
    if (buf.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
    let off = 8, width = 0, height = 0, channels = 0;
    const data = [];
    while (off < buf.length) {
      const len = buf.readUInt32BE(off), type = buf.toString('ascii', off + 4, off + 8);
      const body = buf.subarray(off + 8, off + 8 + len);
      if (type === 'IHDR') {
        width = body.readUInt32BE(0); height = body.readUInt32BE(4);
        const depth = body[8], colour = body[9], interlace = body[12];
        if (depth !== 8 || interlace !== 0 || (colour !== 2 && colour !== 6)) throw new Error('unsupported PNG');
        channels = colour === 6 ? 4 : 3;
      } else if (type === 'IDAT') data.push(body);
      off += 12 + len;
    }
    const raw = zlib.inflateSync(Buffer.concat(data));
    const stride = width * channels, px = Buffer.alloc(height * stride);
    for (let y = 0; y < height; y++) {
      const f = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
      for (let x = 0; x < stride; x++) {
        const a = x >= channels ? px[y * stride + x - channels] : 0;
        const b = y > 0 ? px[(y - 1) * stride + x] : 0;
        const c = x >= channels && y > 0 ? px[(y - 1) * stride + x - channels] : 0;
        let v = line[x];
        if (f === 1) v += a;
        else if (f === 2) v += b;
        else if (f === 3) v += (a + b) >> 1;
        else if (f === 4) { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c); v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
        px[y * stride + x] = v & 255;
      }
    }
    return new PNG(width, height, channels, px, buf);
  }
  constructor(width, height, channels, pixels, bytes) {
    Object.assign(this, { width, height, channels, pixels, bytes });
  }
  pixel(x, y) {
    const i = (y * this.width + x) * this.channels;
    return [this.pixels[i], this.pixels[i + 1], this.pixels[i + 2]];
  }
  distinctColours() {
    const seen = new Set();
    for (let y = 0; y < this.height; y += 2)
      for (let x = 0; x < this.width; x += 2) seen.add(this.pixel(x, y).join(','));
    return seen.size;
  }
  // Pixels in the box [x0, x1) x [y0, y1) for which `test([r, g, b])` holds.
  count(x0, y0, x1, y1, test) {
    let n = 0;
    for (let y = Math.max(0, y0); y < Math.min(this.height, y1); y++)
      for (let x = Math.max(0, x0); x < Math.min(this.width, x1); x++) if (test(this.pixel(x, y))) n++;
    return n;
  }
}

module.exports = { PNG };
