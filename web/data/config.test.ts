import { describe, expect, it } from 'vitest';
import { accountsConfigured, readConfig } from './config';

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
