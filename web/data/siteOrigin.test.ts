import { describe, expect, it } from 'vitest';
import { accountsConfigured, readConfig } from './config';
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

describe('client configuration', () => {
  it.each([
    [{}, false],
    [{ TAVREL_CLOUD_URL: 'https://x.supabase.co' }, false],
    [{ TAVREL_CLOUD_KEY: 'sb_publishable_0123456789abcdefghijklmnopqrstu' }, false],
    [{ TAVREL_CLOUD_URL: ' ', TAVREL_CLOUD_KEY: 'key' }, false],
    [{ TAVREL_CLOUD_URL: 'https://x.supabase.co', TAVREL_CLOUD_KEY: 'key' }, true],
  ])('%j is configured: %s', (env, configured) => {
    expect(accountsConfigured(readConfig(env))).toBe(configured);
  });

  it('drops a trailing slash of the public site origin', () => {
    expect(readConfig({ TAVREL_SITE_ORIGIN: 'https://tavrel.example/' }).siteOrigin).toBe('https://tavrel.example');
  });
});
