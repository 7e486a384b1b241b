import { describe, expect, it } from 'vitest';
import { siteOrigin } from './siteOrigin';

const at = (origin: string) => ({ origin, hostname: new URL(origin).hostname });

describe('siteOrigin', () => {
  it.each([
    ['http://localhost:5173', 'https://tavrel.example', 'http://localhost:5173'],
    ['http://127.0.0.1:8080', 'https://tavrel.example', 'http://127.0.0.1:8080'],
    ['https://preview.example', '', 'https://preview.example'],
    ['https://preview.example', 'https://tavrel.example/', 'https://tavrel.example'],
    ['https://preview.example', 'https://tavrel.example', 'https://tavrel.example'],
  ])('on %s with public origin %j gives %s', (page, configured, expected) => {
    expect(siteOrigin(at(page), configured)).toBe(expected);
  });
});
