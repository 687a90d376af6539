// A small static web server for the built page (scripts/web.sh --serve, and the browser tests).
// Serves files under one folder only: a path that leaves it, or names a hidden file, is refused.
// A file's brotli or gzip copy beside it (NAME.br, NAME.gz, as scripts/web.sh writes them) is sent
// instead, with Content-Encoding, to a request that accepts that encoding.
// Usage: node web/serve.mjs FOLDER [PORT]
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

export const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.rec': 'text/plain; charset=utf-8',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.svg': 'image/svg+xml',
  '.br': 'application/x-brotli',
  '.gz': 'application/gzip',
};

// The encodings a request's Accept-Encoding allows (q > 0), of those the server has copies in.
export function acceptedEncodings(header) {
  const ok = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';').map((x) => x.trim());
    if (!name) continue;
    const q = params.find((p) => p.startsWith('q='));
    if (q !== undefined && !(Number(q.slice(2)) > 0)) continue;
    ok.add(name);
  }
  return ['br', 'gzip'].filter((e) => ok.has(e) || (ok.has('*') && !String(header).toLowerCase().includes(e)));
}
const SUFFIX = { br: '.br', gzip: '.gz' };

// extra(request, url) may answer a request itself (true when it did).
export function staticServer(folder, { extra = null, headers = {} } = {}) {
  const root = resolve(folder);
  // Long addresses are welcome: the page's test mode carries an input script in its query.
  return createServer({ maxHeaderSize: 1 << 20 }, async (req, res) => {
    try {
      const url = new URL(req.url, 'http://localhost');
      if (extra && (await extra(req, res, url))) return;
      if (req.method !== 'GET' && req.method !== 'HEAD') {
        res.writeHead(405, { Allow: 'GET, HEAD' }).end();
        return;
      }
      let path = decodeURIComponent(url.pathname);
      if (path.endsWith('/')) path += 'index.html';
      const file = normalize(join(root, path));
      if (!(file === root || file.startsWith(root + sep)) || path.split('/').some((p) => p.startsWith('.'))) {
        res.writeHead(403).end();
        return;
      }
      const info = await stat(file).catch(() => null);
      if (!info || !info.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      // The smallest copy this request accepts; the plain file when none is smaller.
      let sent = file, sentInfo = info, encoding = null;
      for (const e of acceptedEncodings(req.headers['accept-encoding'])) {
        const copy = await stat(file + SUFFIX[e]).catch(() => null);
        if (copy && copy.isFile() && copy.size < sentInfo.size) { sent = file + SUFFIX[e]; sentInfo = copy; encoding = e; }
      }
      const vary = { Vary: 'Accept-Encoding', ...(encoding ? { 'Content-Encoding': encoding } : {}) };
      // A validator, so that a second fetch of an unchanged file (the service worker's) is a 304.
      const tag = `"${sentInfo.size.toString(16)}-${Math.floor(sentInfo.mtimeMs).toString(16)}${encoding ? '-' + encoding : ''}"`;
      if (req.headers['if-none-match'] === tag) {
        res.writeHead(304, { ETag: tag, 'Cache-Control': 'no-cache', ...vary, ...headers }).end();
        return;
      }
      const body = await readFile(sent);
      res.writeHead(200, {
        ETag: tag,
        'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
        'Content-Length': body.length,
        'Cache-Control': 'no-cache',
        ...vary,
        ...headers,
      });
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch (e) {
      res.writeHead(400).end();
    }
  });
}

if (import.meta.url === pathToFileURL(process.argv[1] || '').href) {
  const folder = process.argv[2];
  const port = Number(process.argv[3] || 8000);
  if (!folder || !Number.isInteger(port) || port <= 0 || port > 65535) {
    console.error('usage: node web/serve.mjs FOLDER [PORT]');
    process.exit(2);
  }
  // Local use only: the page's offline play needs a secure origin, and localhost is one.
  staticServer(folder).listen(port, '127.0.0.1', () => {
    console.log(`Drubble is served at http://127.0.0.1:${port}/ (Ctrl+C stops)`);
  });
}
