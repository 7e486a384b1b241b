import { CONFIG } from './config';

const LOOPBACK_HOSTS = new Set(['localhost', '127.0.0.1']);

/**
 * The origin for links that leave this page (mail redirects, invites): the
 * public site, so they work for whoever opens them; the page's own origin
 * during local development or when the build names no public site.
 */
export function siteOrigin(
  location: Pick<Location, 'hostname' | 'origin'> = window.location,
  configured: string = CONFIG.siteOrigin,
): string {
  const publicOrigin = configured.replace(/\/+$/, '');
  if (LOOPBACK_HOSTS.has(location.hostname) || publicOrigin === '') return location.origin;
  return publicOrigin;
}
