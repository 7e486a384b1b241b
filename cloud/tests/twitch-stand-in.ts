import { createServer, type IncomingMessage, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface TwitchStandIn {
  base: string;
  requests: { path: string; clientId: string | undefined; authorization: string | undefined }[];
  close(): Promise<void>;
}

const TOP = Array.from({ length: 150 }, (_, index) => ({
  id: String(1000 + index),
  name: index === 1 ? 'Just Chatting' : `Game ${index + 1}`,
  box_art_url: `https://static-cdn.example/ttv-boxart/${1000 + index}-{width}x{height}.jpg`,
}));

function answer(req: IncomingMessage): unknown {
  const url = new URL(req.url ?? '/', 'http://stand-in');
  if (url.pathname === '/oauth2/token') return { access_token: 'app-token', expires_in: 3600, token_type: 'bearer' };
  if (url.pathname === '/helix/search/categories') {
    const query = (url.searchParams.get('query') ?? '').toLowerCase();
    return {
      data: [
        { id: '32982', name: 'Zelda: Breath of the Wild', box_art_url: 'https://static-cdn.example/zelda-52x72.jpg' },
        { id: '40001', name: 'Artless Wanderer' },
      ].filter((game) => game.name.toLowerCase().includes(query)),
    };
  }
  if (url.pathname === '/helix/games/top') {
    const start = Number(url.searchParams.get('after') ?? 0);
    const first = Number(url.searchParams.get('first') ?? 20);
    const data = TOP.slice(start, start + first);
    return { data, pagination: start + first < TOP.length ? { cursor: String(start + first) } : {} };
  }
  return null;
}

/** A stand-in for the streaming service's token and Helix endpoints. */
export async function startTwitchStandIn(): Promise<TwitchStandIn> {
  const requests: TwitchStandIn['requests'] = [];
  const server: Server = createServer((req, res) => {
    requests.push({
      path: req.url ?? '',
      clientId: req.headers['client-id'] as string | undefined,
      authorization: req.headers.authorization,
    });
    const body = answer(req);
    res.writeHead(body === null ? 404 : 200, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify(body ?? { error: 'not found' }));
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', () => resolve()));
  const port = (server.address() as AddressInfo).port;
  return {
    base: `http://127.0.0.1:${port}`,
    requests,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
