// Line icons of the settings page.
import { LineIcon } from '../frame/LineIcon';

export const BackIcon = () => (
  <LineIcon size={16}>
    <path d="M19 12H5M12 19l-7-7 7-7" />
  </LineIcon>
);

export const UserIcon = () => (
  <LineIcon>
    <circle cx="12" cy="8" r="4" />
    <path d="M4 21a8 8 0 0 1 16 0" />
  </LineIcon>
);

export const MonitorIcon = () => (
  <LineIcon>
    <rect x="2" y="3" width="20" height="14" rx="2" />
    <path d="M8 21h8M12 17v4" />
  </LineIcon>
);

export const DatabaseIcon = () => (
  <LineIcon>
    <ellipse cx="12" cy="5" rx="8" ry="3" />
    <path d="M4 5v14c0 1.7 3.6 3 8 3s8-1.3 8-3V5" />
    <path d="M4 12c0 1.7 3.6 3 8 3s8-1.3 8-3" />
  </LineIcon>
);

export const ShieldIcon = () => (
  <LineIcon>
    <path d="M12 22s8-4 8-10V5l-8-3-8 3v7c0 6 8 10 8 10z" />
  </LineIcon>
);
